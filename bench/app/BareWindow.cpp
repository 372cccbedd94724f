// The baseline of the start-up benchmark: a bare Qt Widgets program that
// shows one window of the popover's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(360, 590);
    window.show();
    return QApplication::exec();
}
