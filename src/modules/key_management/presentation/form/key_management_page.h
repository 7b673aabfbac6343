#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/services/distribution_form.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_txt_options_notifier.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace orv {

class FailedLoadView;
class LoadStateView;

class ModuleTenantNotifier;
class AppClock;
class DistributionKeysOverviewSection;
class DistributionSection;
class KeyDetailSummary;
class KeySection;
class KeySummaryOverview;
class PersonSection;

// The main area of key management: the summary of all key sets while none
// is selected, the selected set's detail, or the distribution form while a
// distribution (stored or a draft) is selected. The form's texts, type of
// use and dates live here, not in the state: they survive the switch to
// another view and reach the server only with "Speichern".
class KeyManagementPage : public QWidget {
    Q_OBJECT

public:
    // clock: the source of "now" for key returns (null: the process-wide one).
    explicit KeyManagementPage(AppScope& scope, const AppClock* clock = nullptr, QWidget* parent = nullptr);

    // The view on show: summary, detail or form; null while the data loads
    // or failed to.
    QWidget* currentView() const;
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the view (a failed reload
    // in a line above it).
    LoadStateView* loadState() const { return m_load; }
    KeySummaryOverview* summary() const { return m_summary; }
    KeyDetailSummary* detail() const { return m_detail; }
    QScrollArea* form() const { return m_form; }
    // The form's parts: null until a distribution was first shown.
    KeySection* keySection() const { return m_keySection; }
    PersonSection* personSection() const { return m_personSection; }
    DistributionSection* distributionSection() const { return m_distributionSection; }
    DistributionKeysOverviewSection* overview() const { return m_overview; }
    QPushButton* saveButton() const { return m_save; }

    DistributionFormValues formValues() const;
    bool isSaving() const { return m_saving; }

    void save();
    void searchAndApplyPerson();
    void pickIssuedDate();
    void pickReturnDate();
    void returnKey();
    void downloadReceipt();

private:
    // Builds the distribution form unless it is there.
    void ensureForm();
    void applyFormTexts();
    void bindTenant();
    void refresh();
    void showForm(const KeyManagementDrawerState& state);
    void fill(const KeyDistribution& distribution);
    void updateDates();
    void updateTypeOfUse();
    void updateOverview();
    void updateWriteAccess();
    bool mayWrite() const;
    bool showsForm() const;
    KeyManagementDrawerNotifier* notifier() const;
    const KeyManagementDrawerState* drawerState() const;
    // Opens the date picker on initial and hands the picked day's midnight
    // in the application zone to apply.
    void pickDay(const QDateTime& initial, std::function<void(QDateTime)> apply);
    // Lets a new draft replace the one on show: at once, or when the user
    // agrees to drop what was typed into it.
    void askBeforeReplacingDraft(std::function<void()> proceed);

    AppScope& m_scope;
    const AppClock* m_clock;
    ModuleTenantNotifier& m_tenant;
    std::optional<int> m_tenantId;
    Watch<KeyManagementDrawerNotifier> m_state;
    Watch<KeyTxtOptionsNotifier> m_typeOfUseOptions;
    QHash<qint64, QString> m_typeOfUseLabels;

    // The form's own values beside its text fields.
    std::optional<qint64> m_typeOfUseId;
    std::optional<QDateTime> m_issued;
    std::optional<QDateTime> m_returned;
    // The member taken over from the person search since the last fill.
    std::optional<qint64> m_memberKey;
    // The distribution the form was last filled from, while it is shown.
    std::optional<qint64> m_filledId;
    bool m_saving = false;
    bool m_askingToReplaceDraft = false;
    // The form's build is on its way (it follows a selected set's showing).
    bool m_formPosted = false;

    LoadStateView* m_load = nullptr;
    QWidget* m_detailSlot = nullptr;
    KeySummaryOverview* m_summary = nullptr;
    KeyDetailSummary* m_detail = nullptr;
    QScrollArea* m_form = nullptr;
    QLabel* m_formTitle = nullptr;
    KeySection* m_keySection = nullptr;
    PersonSection* m_personSection = nullptr;
    DistributionSection* m_distributionSection = nullptr;
    FailedLoadView* m_typeOfUseFailure = nullptr;
    QPushButton* m_save = nullptr;
    DistributionKeysOverviewSection* m_overview = nullptr;
};

} // namespace orv
