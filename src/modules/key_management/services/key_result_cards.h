#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QTypeInfo>

#include "core/components/active_data_view_mode.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

class AppLocalizations;

// The distributions the result list shows, in stored order: those of the
// selected set (by schluesselId alone) or all of them, only the open ones
// in activeOnly.
QList<KeyDistribution> keyResultDistributions(const QList<KeyDistribution>& distributions,
                                              const std::optional<KeyModel>& selectedKey,
                                              ActiveDataViewMode mode);

// The set numbers by schluesselId, built once per list.
QHash<qint64, QString> keyNumbersById(const QList<KeyModel>& keys);

// One card of the result list, with its texts in the user's language.
struct KeyResultCard {
    KeyDistribution distribution;
    QString title;
    QString subtitle;
    bool selected = false;
    bool returned = false;
};

// The fixed parts of the card texts in one language, looked up once per
// list instead of once per card.
struct KeyResultCardTexts {
    explicit KeyResultCardTexts(const AppLocalizations& l10n);

    // The card of one distribution, its set's number given.
    KeyResultCard card(const KeyDistribution& distribution, const QString& number, bool selected) const;
    // Whether two records give the same card texts (with the same number).
    static bool sameTexts(const KeyDistribution& a, const KeyDistribution& b);

    const AppLocalizations& l10n;
    QString unknown;
    QString numberLabel;
    QString issuedLabel;
    QString returnedLabel;
};

// The cards of the shown distributions: the recipient or "Unbekannt", and
// "Nr. … / Ausgabe …" with " / Rückgabe …" for a returned one.
QList<KeyResultCard> keyResultCards(const AppLocalizations& l10n, const QList<KeyModel>& keys,
                                    const QList<KeyDistribution>& distributions,
                                    const std::optional<KeyModel>& selectedKey,
                                    const std::optional<KeyDistribution>& selectedDistribution,
                                    ActiveDataViewMode mode);

// The list's heading, and the text of an empty list.
QString keyResultHeading(const AppLocalizations& l10n, ActiveDataViewMode mode);
QString keyResultEmptyMessage(const AppLocalizations& l10n, bool keySelected, ActiveDataViewMode mode);

// Width of the settings side panel in a window this wide.
int keySettingsPanelWidth(int windowWidth, bool mobile);

enum class KeyCardContextAction { edit, returnKey, downloadPdf };

// The menu of one card. Taking a key back changes data: it needs write
// permission and an open distribution (a second return would overwrite the
// real return instant).
class KeyCardContextMenuDataSource
    : public SuperContextMenuDataSource<KeyCardContextAction, KeyDistribution> {
public:
    struct Callbacks {
        std::function<void()> edit;
        std::function<void()> returnKey;
        std::function<void()> downloadPdf;
    };

    KeyCardContextMenuDataSource(Callbacks callbacks, bool mayWrite, const AppLocalizations& l10n);

    QList<SuperContextMenuAction<KeyCardContextAction>>
    actionsForContext(const std::optional<KeyDistribution>& item) const override;
    void onActionSelected(const std::optional<KeyDistribution>& item,
                          const KeyCardContextAction& value) override;

    static constexpr char32_t kEditIcon = 0xe3c9;
    static constexpr char32_t kReturnIcon = 0xe31b;
    static constexpr char32_t kPdfIcon = 0xe415;

private:
    Callbacks m_callbacks;
    bool m_mayWrite;
    const AppLocalizations& m_l10n;
};

} // namespace orv

// Moved in memory as its record is: the cards of a large parish's open
// distributions grow without moving card by card.
Q_DECLARE_TYPEINFO(orv::KeyResultCard, Q_RELOCATABLE_TYPE);
