// The main of the overlay's tests on the session's X server: one QApplication
// on the xcb platform with a fixed style, palette and font. Listing the tests
// needs no display, so none is opened for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests) && display != nullptr && *display != '\0') {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette palette = QApplication::style()->standardPalette();
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
        QApplication::setPalette(palette);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    }
    return RUN_ALL_TESTS();
}
