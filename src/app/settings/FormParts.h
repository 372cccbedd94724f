#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "companion/model/Font.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace taluvar {

class KitLabel;

// The small pieces every settings pane is built from.
namespace settings {

struct Item {
    QString value;
    QString title;
};

// A text in a theme font and colour; with `wrap`, on as many lines as it needs.
KitLabel* label(const QString& text, const Font& font, ColorToken color, KitContext context,
                bool wrap = false);
// The pane's explanatory line: callout, secondary ink, wrapped.
KitLabel* caption(const QString& text, KitContext context);
// A one-line field with a rounded border, of a fixed width (0: as wide as it
// may grow), in the monospaced font when asked.
QLineEdit* field(const QString& placeholder, int width, bool mono, KitContext context);
// Sets the text only when it differs, so the cursor stays where the user left it.
void showText(QLineEdit* field, const std::string& text);
// A pop-up list of the items; `value` selects the item with that value, or none.
QComboBox* picker(const QString& accessibleName);
void showItems(QComboBox* picker, const std::vector<Item>& items, const QString& value);
// The value of the picker's current item.
[[nodiscard]] QString pickedValue(const QComboBox* picker);
// A row of widgets side by side, centred vertically.
QWidget* hbox(const std::vector<QWidget*>& widgets, int spacing, bool stretchAtEnd = false);
// The whole-pane scrolling form: the sections stacked with room around them.
QWidget* formColumn(const std::vector<QWidget*>& sections, QWidget* parent);

}  // namespace settings
}  // namespace taluvar
