#pragma once

#include "app/settings/PaneForm.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolButton;

namespace taluvar {

class CanopySwitch;
class KitLabel;
class SettingsSymbol;
class StatusDot;

// The Models pane: provider, model and endpoint with the connection test and
// model fetch; the API keys; the brain's address and automatic start.
class ModelsForm : public PaneForm {
    Q_OBJECT

  public:
    ModelsForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;

    // ---- Model
    [[nodiscard]] QComboBox* providerPicker() const { return m_provider; }
    [[nodiscard]] QLineEdit* modelField() const { return m_modelField; }
    [[nodiscard]] QToolButton* presetsButton() const { return m_presets; }
    [[nodiscard]] QMenu* presetsMenu() const { return m_presetsMenu; }
    [[nodiscard]] QWidget* regionRow() const { return m_regionRow; }
    [[nodiscard]] QComboBox* regionPicker() const { return m_region; }
    [[nodiscard]] QWidget* baseURLRow() const { return m_baseRow; }
    [[nodiscard]] QLineEdit* baseURLField() const { return m_baseField; }
    [[nodiscard]] QAbstractButton* resetButton() const { return m_reset; }
    [[nodiscard]] QWidget* testRow() const { return m_testRow; }
    [[nodiscard]] QAbstractButton* testButton() const { return m_test; }
    [[nodiscard]] QAbstractButton* fetchButton() const { return m_fetch; }
    [[nodiscard]] StatusDot* statusDot() const { return m_status; }
    [[nodiscard]] QWidget* resultRow() const { return m_resultRow; }
    [[nodiscard]] KitLabel* resultMessage() const { return m_message; }
    [[nodiscard]] KitLabel* resultDetail() const { return m_detail; }
    [[nodiscard]] SettingsSymbol* resultSymbol() const { return m_resultSymbol; }
    [[nodiscard]] QWidget* fetchRow() const { return m_fetchRow; }
    [[nodiscard]] KitLabel* fetchLine() const { return m_fetchLine; }
    // ---- API keys
    [[nodiscard]] QComboBox* keyPicker() const { return m_keyPicker; }
    [[nodiscard]] QWidget* savedRow() const { return m_savedRow; }
    [[nodiscard]] QAbstractButton* replaceButton() const { return m_replace; }
    [[nodiscard]] QAbstractButton* removeButton() const { return m_remove; }
    [[nodiscard]] QWidget* entryRow() const { return m_entryRow; }
    [[nodiscard]] QLineEdit* keyField() const { return m_keyField; }
    [[nodiscard]] QAbstractButton* eyeButton() const { return m_eye; }
    [[nodiscard]] QAbstractButton* pasteButton() const { return m_paste; }
    [[nodiscard]] QAbstractButton* saveButton() const { return m_save; }
    [[nodiscard]] QWidget* saveFailedRow() const { return m_failedRow; }
    [[nodiscard]] QWidget* keyHintRow() const { return m_hintRow; }
    [[nodiscard]] KitLabel* keyHint() const { return m_hint; }
    // ---- Brain
    [[nodiscard]] QLineEdit* brainURLField() const { return m_brainURL; }
    [[nodiscard]] QAbstractButton* retryButton() const { return m_retry; }
    [[nodiscard]] QWidget* brainNoteRow() const { return m_noteRow; }
    [[nodiscard]] CanopySwitch* autoStartSwitch() const { return m_autoStart; }

  private:
    QWidget* modelSection();
    QWidget* keysSection();
    QWidget* brainSection();
    void refreshModel();
    void refreshKeys();
    void refreshBrain();

    QComboBox* m_provider = nullptr;
    QLineEdit* m_modelField = nullptr;
    QToolButton* m_presets = nullptr;
    QMenu* m_presetsMenu = nullptr;
    QWidget* m_regionRow = nullptr;
    QComboBox* m_region = nullptr;
    QWidget* m_baseRow = nullptr;
    QLineEdit* m_baseField = nullptr;
    QAbstractButton* m_reset = nullptr;
    QWidget* m_testRow = nullptr;
    QAbstractButton* m_test = nullptr;
    QProgressBar* m_testSpinner = nullptr;
    QAbstractButton* m_fetch = nullptr;
    QProgressBar* m_fetchSpinner = nullptr;
    StatusDot* m_status = nullptr;
    QWidget* m_resultRow = nullptr;
    SettingsSymbol* m_resultSymbol = nullptr;
    KitLabel* m_message = nullptr;
    KitLabel* m_detail = nullptr;
    QWidget* m_fetchRow = nullptr;
    KitLabel* m_fetchLine = nullptr;

    QComboBox* m_keyPicker = nullptr;
    QWidget* m_savedRow = nullptr;
    QAbstractButton* m_replace = nullptr;
    QAbstractButton* m_remove = nullptr;
    QWidget* m_entryRow = nullptr;
    QLineEdit* m_keyField = nullptr;
    QAbstractButton* m_eye = nullptr;
    SettingsSymbol* m_eyeSymbol = nullptr;
    QAbstractButton* m_paste = nullptr;
    QAbstractButton* m_save = nullptr;
    QWidget* m_failedRow = nullptr;
    QWidget* m_hintRow = nullptr;
    KitLabel* m_hint = nullptr;

    QLineEdit* m_brainURL = nullptr;
    QAbstractButton* m_retry = nullptr;
    QWidget* m_noteRow = nullptr;
    KitLabel* m_note = nullptr;
    CanopySwitch* m_autoStart = nullptr;
};

}  // namespace taluvar
