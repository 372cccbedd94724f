#include "app/settings/SettingsSymbol.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/kit/KitTheme.h"

namespace taluvar {

SettingsSymbol::SettingsSymbol(std::string_view name, double side, ColorToken color, KitContext context,
                               QWidget* parent)
    : QWidget(parent), m_name(name), m_side(side), m_color(std::move(color)), m_context(context) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsSymbol::setSymbol(std::string_view name, ColorToken color) {
    m_name = std::string(name);
    m_color = std::move(color);
    update();
}

QSize SettingsSymbol::sizeHint() const {
    int side = static_cast<int>(std::ceil(m_side));
    return {side, side};
}

void SettingsSymbol::paintEvent(QPaintEvent*) {
    std::optional<Symbol> symbol = named(m_name);
    if (!symbol) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    kit::drawSymbol(painter, *symbol, box.center(), std::min(box.width(), box.height()), FontWeight::regular,
                    kit::qcolor(m_color, m_context));
}

std::optional<Symbol> SettingsSymbol::named(std::string_view name) {
    static constexpr std::pair<std::string_view, Symbol> names[] = {
        {"checkmark.circle.fill", Symbol::formCheckmarkCircleFill},
        {"exclamationmark.triangle.fill", Symbol::formExclamationTriangleFill},
        {"circle", Symbol::circle},
        {"eye", Symbol::formEye},
        {"eye.slash", Symbol::formEyeSlash},
        {"gearshape.fill", Symbol::gearshapeFill},
        {"mic.fill", Symbol::micFill},
        {"cpu", Symbol::cpu},
        {"shield.fill", Symbol::shieldFill},
        {"command", Symbol::command},
        {"lock.fill", Symbol::lockFill},
        {"info", Symbol::info},
    };
    for (const auto& [text, symbol] : names) {
        if (text == name) return symbol;
    }
    return std::nullopt;
}

}  // namespace taluvar
