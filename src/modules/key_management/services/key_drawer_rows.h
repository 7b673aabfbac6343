#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/components/active_data_view_mode.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

class AppLocalizations;

// One key set as the drawer lists it.
struct KeyDrawerRow {
    KeyModel key;
    int openCount = 0;
    int total = 0;
    bool selected = false;
    // Out of use in the all-records view: inactive, or handed out with
    // every piece back.
    bool struckThrough = false;

    // Free pieces over all pieces ("3 / 5"). A set with more open
    // distributions than pieces shows the shortfall ("-1 / 2"): hiding it
    // would hide an over-issued set.
    QString countText() const;
    qint64 freeCount() const;
};

// The sets the mode shows, by number in code-unit order (10 before 9,
// capitals before small letters), with their counts over all
// distributions whatever the mode.
QList<KeyDrawerRow> keyDrawerRows(const QList<KeyModel>& keys, const QList<KeyDistribution>& distributions,
                                  const std::optional<KeyModel>& selected, ActiveDataViewMode mode);

enum class KeyTileContextAction { newDistribution, edit, toggleActive, remove };

// The menu of one drawer tile. Every entry changes data, so all of them
// need write permission; "Deaktivieren" also needs the set to have no open
// distribution.
class KeyTileContextMenuDataSource : public SuperContextMenuDataSource<KeyTileContextAction, KeyModel> {
public:
    struct Callbacks {
        std::function<void()> newDistribution;
        std::function<void()> edit;
        std::function<void()> toggleActive;
        std::function<void()> remove;
    };

    // deleteColor: the red of the delete entry (ARGB).
    KeyTileContextMenuDataSource(Callbacks callbacks, bool active, bool hasOpenDistributions, bool mayWrite,
                                 const AppLocalizations& l10n, quint32 deleteColor);

    QList<SuperContextMenuAction<KeyTileContextAction>>
    actionsForContext(const std::optional<KeyModel>& item) const override;
    void onActionSelected(const std::optional<KeyModel>& item, const KeyTileContextAction& value) override;

    // Material icon code points of the entries.
    static constexpr char32_t kAddIcon = 0xe148;
    static constexpr char32_t kEditIcon = 0xe3c9;
    static constexpr char32_t kActivateIcon = 0xe86c;
    static constexpr char32_t kDeactivateIcon = 0xe14b;
    static constexpr char32_t kDeleteIcon = 0xe872;

private:
    Callbacks m_callbacks;
    bool m_active;
    bool m_hasOpen;
    bool m_mayWrite;
    const AppLocalizations& m_l10n;
    quint32 m_deleteColor;
};

} // namespace orv
