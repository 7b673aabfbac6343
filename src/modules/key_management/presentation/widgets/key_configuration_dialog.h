#pragma once

#include <optional>

#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "modules/key_management/models/key_model.h"
#include "modules/key_management/state/key_txt_options_notifier.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

class AppClock;
class SwitchButton;

// What the caller allows: the smallest amount (below 1 counts as 1),
// whether an active set may be switched off, whether the switch shows.
struct KeyConfigurationOptions {
    std::optional<KeyModel> existing{};
    int minimumAmount = 1;
    bool canDeactivate = true;
    bool showActiveSwitch = true;
};

// The body of the dialog that creates or edits one key set. It only edits
// and returns the record; storing it is the caller's business. Fields are
// checked only on save.
class KeyConfigurationDialog : public QWidget {
    Q_OBJECT

public:
    // clock: the source of a new set's temporary id (null: the process-wide
    // clock).
    KeyConfigurationDialog(AppScope& scope, int tenantId, KeyConfigurationOptions options,
                           const AppClock* clock = nullptr, QWidget* parent = nullptr);

    // The amount's message: not only digits, or below the minimum.
    std::optional<QString> validateAmount(const QString& text) const;
    // Checks every field and shows the messages; the record when all pass.
    std::optional<KeyModel> submit();

    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QComboBox* categoryBox() const { return m_category; }
    QLineEdit* hookEdit() const { return m_hook; }
    QLineEdit* amountEdit() const { return m_amount; }
    QPlainTextEdit* remarkEdit() const { return m_remark; }
    // Null when the switch is not shown.
    SwitchButton* activeSwitch() const { return m_active; }
    QLabel* amountError() const { return m_amountError; }
    QLabel* hookError() const { return m_hookError; }
    QLabel* numberError() const { return m_numberError; }
    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }

private:
    void fillCategories();

    KeyConfigurationOptions m_options;
    const AppClock* m_clock;
    Watch<KeyTxtOptionsNotifier> m_categories;
    std::optional<qint64> m_selectedCategoryId;
    bool m_isActive = true;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_hook = nullptr;
    QLineEdit* m_amount = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    SwitchButton* m_active = nullptr;
    QLabel* m_numberError = nullptr;
    QLabel* m_descriptionError = nullptr;
    QLabel* m_hookError = nullptr;
    QLabel* m_amountError = nullptr;
    QLabel* m_remarkError = nullptr;
};

// Shows the dialog on the nearest dialog host; done gets the record Save
// produced, or none.
void showKeyConfigurationDialog(QWidget* context, AppScope& scope, int tenantId,
                                KeyConfigurationOptions options, Callback<std::optional<KeyModel>> done,
                                const AppClock* clock = nullptr);
// A new set, without the active switch (it is saved active).
void showAddKeyDialog(QWidget* context, AppScope& scope, int tenantId, Callback<std::optional<KeyModel>> done,
                      const AppClock* clock = nullptr);
// An existing set whose amount may not go below minimum, without the switch.
void showEditKeyDialog(QWidget* context, AppScope& scope, int tenantId, const KeyModel& key, int minimum,
                       Callback<std::optional<KeyModel>> done);

} // namespace orv
