#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace taluvar::test {

// One run of text a widget drew: a line, or the part of a line in one font.
struct DrawnText {
    // The widget's place under the window, the same in every language:
    // "PopoverFrame.0/PopoverView.0/KitLabel.2".
    QString place;
    QString text;
    QFont font;
    // Its ink from top to bottom and its advance from left to right, in
    // window coordinates.
    QRectF box;
    // Where it can show: the widget's part of the window, cut to the
    // painter's clip when it drew.
    QRectF room;
    // The viewport of the nearest scroll area around it, in window
    // coordinates; null outside one. What its top or bottom edge hides is
    // scrolled out of sight, not cut.
    QRectF view;
    // The whole text the widget holds, for a label, a button or a line
    // edit's placeholder; null for a widget that paints a text of its own.
    QString held;
};

// Paints every visible widget under the window on its own, through a paint
// engine that keeps the text it is given, so texts a widget paints itself
// count as well as labels', buttons' and placeholders'.
[[nodiscard]] std::vector<DrawnText> drawnTexts(QWidget& window);

// Each finding is one line that names the place and the text.

// Texts that reach outside their room by more than half a pixel; across
// the top or bottom of a scroll view only sideways.
[[nodiscard]] std::vector<std::string> cutTexts(const std::vector<DrawnText>& texts);
// Pairs of texts whose boxes cover each other by more than a pixel both ways.
[[nodiscard]] std::vector<std::string> overlappingTexts(const std::vector<DrawnText>& texts);
// Texts with a character that no font has a glyph for, so it shows as a box.
[[nodiscard]] std::vector<std::string> textsWithoutGlyphs(const std::vector<DrawnText>& texts);
// Places that show more ellipses than the text their widget holds: cut short to fit.
[[nodiscard]] std::vector<std::string> elidedTexts(const std::vector<DrawnText>& texts);
// Places that show more ellipses than the same place in the reference.
[[nodiscard]] std::vector<std::string> newElisions(const std::vector<DrawnText>& reference,
                                                   const std::vector<DrawnText>& shown);
// Texts with a Latin letter that the same place of the reference shows
// unchanged, unless kept(text) says they stay as written.
[[nodiscard]] std::vector<std::string> untranslatedTexts(const std::vector<DrawnText>& reference,
                                                         const std::vector<DrawnText>& shown,
                                                         const std::function<bool(const QString&)>& kept);

}  // namespace taluvar::test
