#include "backends/linux/AtspiRoles.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace taluvar::linux_backend {

namespace {

const std::unordered_map<int, const char*>& roleTable() {
    static const std::unordered_map<int, const char*> table{
        {ATSPI_ROLE_APPLICATION, "AXApplication"},
        {ATSPI_ROLE_FRAME, "AXWindow"},
        {ATSPI_ROLE_WINDOW, "AXWindow"},
        {ATSPI_ROLE_DIALOG, "AXWindow"},
        {ATSPI_ROLE_ALERT, "AXWindow"},
        {ATSPI_ROLE_FILE_CHOOSER, "AXWindow"},
        {ATSPI_ROLE_PUSH_BUTTON, "AXButton"},
        {ATSPI_ROLE_PUSH_BUTTON_MENU, "AXMenuButton"},
        {ATSPI_ROLE_TOGGLE_BUTTON, "AXCheckBox"},
        {ATSPI_ROLE_CHECK_BOX, "AXCheckBox"},
        {ATSPI_ROLE_RADIO_BUTTON, "AXRadioButton"},
        {ATSPI_ROLE_COMBO_BOX, "AXComboBox"},
        {ATSPI_ROLE_MENU_BAR, "AXMenuBar"},
        {ATSPI_ROLE_MENU, "AXMenu"},
        {ATSPI_ROLE_POPUP_MENU, "AXMenu"},
        {ATSPI_ROLE_MENU_ITEM, "AXMenuItem"},
        {ATSPI_ROLE_CHECK_MENU_ITEM, "AXMenuItem"},
        {ATSPI_ROLE_RADIO_MENU_ITEM, "AXMenuItem"},
        {ATSPI_ROLE_TEAROFF_MENU_ITEM, "AXMenuItem"},
        {ATSPI_ROLE_ENTRY, "AXTextField"},
        {ATSPI_ROLE_TEXT, "AXTextField"},
        {ATSPI_ROLE_EDITBAR, "AXTextField"},
        {ATSPI_ROLE_PASSWORD_TEXT, "AXSecureTextField"},
        {ATSPI_ROLE_TERMINAL, "AXTextArea"},
        {ATSPI_ROLE_DOCUMENT_TEXT, "AXTextArea"},
        {ATSPI_ROLE_LABEL, "AXStaticText"},
        {ATSPI_ROLE_STATIC, "AXStaticText"},
        {ATSPI_ROLE_CAPTION, "AXStaticText"},
        {ATSPI_ROLE_ACCELERATOR_LABEL, "AXStaticText"},
        {ATSPI_ROLE_LINK, "AXLink"},
        {ATSPI_ROLE_IMAGE, "AXImage"},
        {ATSPI_ROLE_ICON, "AXImage"},
        {ATSPI_ROLE_DESKTOP_ICON, "AXImage"},
        {ATSPI_ROLE_TABLE_CELL, "AXCell"},
        {ATSPI_ROLE_LIST_ITEM, "AXCell"},
        {ATSPI_ROLE_TABLE_ROW, "AXRow"},
        {ATSPI_ROLE_TREE_ITEM, "AXRow"},
        {ATSPI_ROLE_TABLE, "AXTable"},
        {ATSPI_ROLE_TREE_TABLE, "AXOutline"},
        {ATSPI_ROLE_TREE, "AXOutline"},
        {ATSPI_ROLE_LIST, "AXList"},
        {ATSPI_ROLE_LIST_BOX, "AXList"},
        {ATSPI_ROLE_COLUMN_HEADER, "AXCell"},
        {ATSPI_ROLE_ROW_HEADER, "AXCell"},
        {ATSPI_ROLE_TABLE_COLUMN_HEADER, "AXCell"},
        {ATSPI_ROLE_TABLE_ROW_HEADER, "AXCell"},
        {ATSPI_ROLE_PAGE_TAB, "AXTab"},
        {ATSPI_ROLE_PAGE_TAB_LIST, "AXTabGroup"},
        {ATSPI_ROLE_SCROLL_PANE, "AXScrollArea"},
        {ATSPI_ROLE_VIEWPORT, "AXScrollArea"},
        {ATSPI_ROLE_SCROLL_BAR, "AXScrollBar"},
        {ATSPI_ROLE_SPLIT_PANE, "AXSplitGroup"},
        {ATSPI_ROLE_PANEL, "AXGroup"},
        {ATSPI_ROLE_FILLER, "AXGroup"},
        {ATSPI_ROLE_SECTION, "AXGroup"},
        {ATSPI_ROLE_FORM, "AXGroup"},
        {ATSPI_ROLE_GROUPING, "AXGroup"},
        {ATSPI_ROLE_PARAGRAPH, "AXGroup"},
        {ATSPI_ROLE_BLOCK_QUOTE, "AXGroup"},
        {ATSPI_ROLE_ARTICLE, "AXGroup"},
        {ATSPI_ROLE_LANDMARK, "AXGroup"},
        {ATSPI_ROLE_HEADER, "AXGroup"},
        {ATSPI_ROLE_FOOTER, "AXGroup"},
        {ATSPI_ROLE_STATUS_BAR, "AXGroup"},
        {ATSPI_ROLE_INFO_BAR, "AXGroup"},
        {ATSPI_ROLE_NOTIFICATION, "AXGroup"},
        {ATSPI_ROLE_ROOT_PANE, "AXGroup"},
        {ATSPI_ROLE_LAYERED_PANE, "AXGroup"},
        {ATSPI_ROLE_GLASS_PANE, "AXGroup"},
        {ATSPI_ROLE_INTERNAL_FRAME, "AXGroup"},
        {ATSPI_ROLE_OPTION_PANE, "AXGroup"},
        {ATSPI_ROLE_EMBEDDED, "AXGroup"},
        {ATSPI_ROLE_CANVAS, "AXLayoutArea"},
        {ATSPI_ROLE_DRAWING_AREA, "AXLayoutArea"},
        {ATSPI_ROLE_TOOL_BAR, "AXToolbar"},
        {ATSPI_ROLE_SLIDER, "AXSlider"},
        {ATSPI_ROLE_SPIN_BUTTON, "AXIncrementor"},
        {ATSPI_ROLE_PROGRESS_BAR, "AXProgressIndicator"},
        {ATSPI_ROLE_LEVEL_BAR, "AXLevelIndicator"},
        {ATSPI_ROLE_HEADING, "AXHeading"},
        {ATSPI_ROLE_DOCUMENT_WEB, "AXWebArea"},
        {ATSPI_ROLE_DOCUMENT_FRAME, "AXWebArea"},
        {ATSPI_ROLE_TOOL_TIP, "AXHelpTag"},
        {ATSPI_ROLE_SEPARATOR, "AXSplitter"},
        {ATSPI_ROLE_DESKTOP_FRAME, "AXSystemWide"},
    };
    return table;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::string axRoleFor(int atspiRole, const AtspiRoleContext& context) {
    // A menu opened from a menu bar is that bar's item.
    if (atspiRole == ATSPI_ROLE_MENU && context.parentIsMenuBar) return "AXMenuBarItem";
    if (context.topLevel) return "AXWindow";
    if ((atspiRole == ATSPI_ROLE_TEXT || atspiRole == ATSPI_ROLE_ENTRY) && context.multiLine)
        return "AXTextArea";
    auto it = roleTable().find(atspiRole);
    return it == roleTable().end() ? "AXUnknown" : it->second;
}

std::string axActionFor(std::string_view atspiAction, std::string_view axRole) {
    auto name = lower(atspiAction);
    // An entry's "activate" is what Return does in it.
    if (name == "activate" &&
        (axRole == "AXTextField" || axRole == "AXSecureTextField" || axRole == "AXComboBox"))
        return "AXConfirm";
    if (name == "press" || name == "click" || name == "activate" || name == "toggle" || name == "jump" ||
        name == "select")
        return "AXPress";
    if (name == "showmenu" || name == "show menu" || name == "popup") return "AXShowMenu";
    if (name == "increase") return "AXIncrement";
    if (name == "decrease") return "AXDecrement";
    if (name == "cancel") return "AXCancel";
    if (name == "confirm") return "AXConfirm";
    return std::string(atspiAction);
}

}  // namespace taluvar::linux_backend
