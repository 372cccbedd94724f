#include "app/settings/ShortcutRecorderButton.h"

#include <QApplication>
#include <QKeyEvent>

#include "core/commands/Keys.h"

namespace taluvar {

namespace {

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_Mode_switch:
            return true;
        default:
            return false;
    }
}

// The US-position code of a key known only by its Qt key.
std::optional<uint16_t> codeOfQtKey(int key) {
    static const std::pair<int, uint16_t> table[] = {
        {Qt::Key_A, 0},
        {Qt::Key_B, 11},
        {Qt::Key_C, 8},
        {Qt::Key_D, 2},
        {Qt::Key_E, 14},
        {Qt::Key_F, 3},
        {Qt::Key_G, 5},
        {Qt::Key_H, 4},
        {Qt::Key_I, 34},
        {Qt::Key_J, 38},
        {Qt::Key_K, 40},
        {Qt::Key_L, 37},
        {Qt::Key_M, 46},
        {Qt::Key_N, 45},
        {Qt::Key_O, 31},
        {Qt::Key_P, 35},
        {Qt::Key_Q, 12},
        {Qt::Key_R, 15},
        {Qt::Key_S, 1},
        {Qt::Key_T, 17},
        {Qt::Key_U, 32},
        {Qt::Key_V, 9},
        {Qt::Key_W, 13},
        {Qt::Key_X, 7},
        {Qt::Key_Y, 16},
        {Qt::Key_Z, 6},
        {Qt::Key_0, 29},
        {Qt::Key_1, 18},
        {Qt::Key_2, 19},
        {Qt::Key_3, 20},
        {Qt::Key_4, 21},
        {Qt::Key_5, 23},
        {Qt::Key_6, 22},
        {Qt::Key_7, 26},
        {Qt::Key_8, 28},
        {Qt::Key_9, 25},
        {Qt::Key_Space, 49},
        {Qt::Key_Return, 36},
        {Qt::Key_Enter, 36},
        {Qt::Key_Tab, 48},
        {Qt::Key_Backtab, 48},
        {Qt::Key_Backspace, 51},
        {Qt::Key_Delete, 117},
        {Qt::Key_Escape, 53},
        {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},
        {Qt::Key_Up, 126},
        {Qt::Key_Down, 125},
        {Qt::Key_Minus, 27},
        {Qt::Key_Equal, 24},
        {Qt::Key_BracketLeft, 33},
        {Qt::Key_BracketRight, 30},
        {Qt::Key_Backslash, 42},
        {Qt::Key_Semicolon, 41},
        {Qt::Key_Apostrophe, 39},
        {Qt::Key_Comma, 43},
        {Qt::Key_Period, 47},
        {Qt::Key_Slash, 44},
        {Qt::Key_QuoteLeft, 50},
        {Qt::Key_F1, 122},
        {Qt::Key_F2, 120},
        {Qt::Key_F3, 99},
        {Qt::Key_F4, 118},
        {Qt::Key_F5, 96},
        {Qt::Key_F6, 97},
        {Qt::Key_F7, 98},
        {Qt::Key_F8, 100},
        {Qt::Key_F9, 101},
        {Qt::Key_F10, 109},
        {Qt::Key_F11, 103},
        {Qt::Key_F12, 111},
        {Qt::Key_F13, 105},
        {Qt::Key_F14, 107},
        {Qt::Key_F15, 113},
        {Qt::Key_F16, 106},
        {Qt::Key_F17, 64},
        {Qt::Key_F18, 79},
        {Qt::Key_F19, 80},
    };
    for (const auto& [qt, code] : table) {
        if (qt == key) return code;
    }
    return std::nullopt;
}

}  // namespace

ShortcutRecorderButton::ShortcutRecorderButton(std::optional<std::string> currentLabel,
                                               std::function<void(uint32_t, uint32_t)> onRecord,
                                               ScanCodes scanCodes, QWidget* parent)
    : QPushButton(parent),
      m_recorder(std::move(onRecord)),
      m_currentLabel(std::move(currentLabel)),
      m_scanCodes(std::move(scanCodes)) {
    m_recorder.onStateChanged = [this] { follow(); };
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (recording()) {
            stopRecording();
        } else {
            startRecording();
        }
    });
    refresh();
}

ShortcutRecorderButton::~ShortcutRecorderButton() {
    m_recorder.onStateChanged = nullptr;
    if (m_filtering) qApp->removeEventFilter(this);
}

void ShortcutRecorderButton::setCurrentLabel(std::optional<std::string> label) {
    m_currentLabel = std::move(label);
    refresh();
}

void ShortcutRecorderButton::startRecording() {
    m_recorder.startRecording();
}

void ShortcutRecorderButton::stopRecording() {
    m_recorder.stopRecording();
}

void ShortcutRecorderButton::follow() {
    if (recording() && !m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    } else if (!recording() && m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    refresh();
}

void ShortcutRecorderButton::refresh() {
    setText(QString::fromStdString(m_recorder.title(m_currentLabel)));
}

RecorderKeyPress ShortcutRecorderButton::keyPress(const QKeyEvent& event, const ScanCodes& scanCodes) {
    RecorderKeyPress press;
    press.modifierOnly = isModifierKey(event.key());
    if (scanCodes && event.nativeScanCode() != 0) {
        press.keyCode = scanCodes(event.nativeScanCode());
    } else {
        press.keyCode = codeOfQtKey(event.key());
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier) press.flags |= Keys::shiftMask;
    if (mods & Qt::ControlModifier) press.flags |= Keys::controlMask;
    if (mods & Qt::AltModifier) press.flags |= Keys::optionMask;
    if (mods & Qt::MetaModifier) press.flags |= Keys::commandMask;
    return press;
}

bool ShortcutRecorderButton::eventFilter(QObject* watched, QEvent* event) {
    if (!recording()) return QPushButton::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Keeps the window's shortcuts from firing; the key press follows.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QPushButton::eventFilter(watched, event);
    const auto outcome = m_recorder.keyDown(keyPress(*static_cast<QKeyEvent*>(event), m_scanCodes));
    // After a recording the owner may already have let this button go.
    if (outcome == ShortcutRecorder::Outcome::refused) {
        if (alert) {
            alert();
        } else {
            QApplication::beep();
        }
    }
    return ShortcutRecorder::consumes(outcome);
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event) {
    stopRecording();
    QPushButton::hideEvent(event);
}

}  // namespace taluvar
