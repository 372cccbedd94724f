#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "companion/model/FixedAppearance.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "companion/model/Theme.h"
#include "companion/view/QtTheme.h"
#include "companion/view/ViewContext.h"

namespace taluvar::test {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

// A light appearance with the system-blue accent and every option off.
class ViewFixture : public ::testing::Test {
  protected:
    ViewFixture() : env("TALUVAR_SOLID", std::nullopt) {}

    ViewContext context(bool composited = true) { return ViewContext{&appearance, &options, composited}; }

    // A transparent image of the given size to paint into.
    static QImage canvas(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }

    // Channels un-premultiplied, so colours compare with the theme's.
    static QColor at(const QImage& image, int x, int y) {
        QRgb raw = image.pixel(x, y);
        if (image.format() == QImage::Format_ARGB32_Premultiplied) raw = qUnpremultiply(raw);
        return QColor::fromRgba(raw);
    }

    static bool near(const QColor& a, const QColor& b, int tolerance = 12) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
    }

    FixedAppearance appearance;
    SettableAccessibilityOptions options;
    ScopedEnv env;
};

}  // namespace taluvar::test
