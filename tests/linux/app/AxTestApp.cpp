// A small window for the accessibility tests: a button that counts presses, a
// name field, a password field and a check box. It reports what happens on
// stdout, one line per event. With --focus-name the name field starts with
// the keyboard focus, for typing into it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Noravel AX Test"));
    window.setObjectName(QStringLiteral("testWindow"));
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Press Me"));
    button->setObjectName(QStringLiteral("pressButton"));
    auto* label = new QLabel(QStringLiteral("Presses: 0"));
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("nameField"));
    name->setAccessibleName(QStringLiteral("Name"));
    name->setPlaceholderText(QStringLiteral("Your name"));
    auto* password = new QLineEdit;
    password->setAccessibleName(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("hunter2"));
    auto* check = new QCheckBox(QStringLiteral("Remember"));
    check->setChecked(true);
    layout->addWidget(button);
    layout->addWidget(label);
    layout->addWidget(name);
    layout->addWidget(password);
    layout->addWidget(check);
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++presses;
        label->setText(QStringLiteral("Presses: %1").arg(presses));
        std::printf("pressed %d\n", presses);
        std::fflush(stdout);
    });
    QObject::connect(name, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("name %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    if (QApplication::arguments().contains(QStringLiteral("--focus-name"))) name->setFocus();
    window.move(100, 100);
    window.resize(320, 240);
    window.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
