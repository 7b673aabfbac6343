#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFrame>
#include <QList>
#include <QString>

#include "core/time/app_instant.h"
#include "modules/worktime/models/hour_model.h"
#include "shared/controls/context_menu/super_context_menu.h"
#include "shared/controls/data_grid/data_grid_types.h"

class QLabel;
class QToolButton;

namespace orv {

class AppLocalizations;
class AppMessageBus;

// The texts of the hour entries tab, in the language of the given texts.
namespace HourEntryTexts {
QString tooOldToDelete(const AppLocalizations& l10n);
QString approvedNotDeletable(const AppLocalizations& l10n);
QString confirmDeleteTitle(const AppLocalizations& l10n);
QString confirmDeleteMessage(const AppLocalizations& l10n);
QString breakLabel(const AppLocalizations& l10n);
// "Stundeneintrag ändern (3.11.2025)".
QString editTitle(const AppLocalizations& l10n, const QString& date);
// "Stundeneintrag hinzufügen 3.11.2025".
QString addTitle(const AppLocalizations& l10n, const QString& date);
} // namespace HourEntryTexts

// A time of day as HH:MM, or "-" when absent or shorter than a second (the
// grid shows a 00:00 as nothing booked).
QString gridTimeText(std::optional<AppDuration> time);
// A time of day as HH:MM, or "-" when absent.
QString tileTimeText(std::optional<AppDuration> time);

// The rows of the day grid, one per entry in list order, made once.
class HoursDataSource {
public:
    explicit HoursDataSource(QList<HourModel> entries);

    // The six columns with their headers in the given language: four of
    // 80 px, the project filling the rest, the comment 150 px.
    static QList<GridColumn> columns(const AppLocalizations& l10n);

    const QList<HourModel>& entries() const { return m_entries; }
    const std::vector<GridRow>& rows() const { return m_rows; }

private:
    QList<HourModel> m_entries;
    std::vector<GridRow> m_rows;
};

enum class HourContextAction { edit, deleteEntry };

// The entry menu of the day grid: edit always, delete while the entry is
// not approved and the user may delete. The labels are German in every
// language.
class HourContextMenuDataSource : public SuperContextMenuDataSource<HourContextAction, HourModel> {
public:
    using Handler = std::function<void(const HourModel&)>;

    HourContextMenuDataSource(Handler onEdit, Handler onDelete, bool mayDelete);

    QList<SuperContextMenuAction<HourContextAction>>
    actionsForContext(const std::optional<HourModel>& item) const override;
    void onActionSelected(const std::optional<HourModel>& item, const HourContextAction& value) override;

private:
    Handler m_onEdit;
    Handler m_onDelete;
    bool m_mayDelete;
};

// Asks "Löschen bestätigen" and calls onConfirmed only on confirmation.
void confirmHourDelete(QWidget* context, std::function<void()> onConfirmed);

// The delete request of a tile: an entry too old or approved only gets the
// matching notice on the bus; else the deletion is confirmed first.
void handleHourDelete(QWidget* context, AppMessageBus& messages, bool editable, const HourModel& entry,
                      std::function<void()> deleteEntry);

// The summary of an entry: hours, start and end, break, the quoted comment
// when there is one and the project with its article.
QWidget* hourEntrySummary(const HourModel& entry, QWidget* context);

// What a shown entry calls: open it, or ask to delete it (the delete icon
// or button, with whether the entry is still editable).
struct HourEntryHandlers {
    std::function<void(const HourModel&)> open;
    std::function<void(const HourModel&, bool editable)> remove;
};

// One entry of a week card. A click opens it; while the pointer is over
// it a small icon at the top right offers deletion, a lock for a locked
// entry.
class WeekEntryTile : public QFrame {
    Q_OBJECT

public:
    using Handlers = HourEntryHandlers;

    // editable: within the booking window; mayDelete: the user may delete
    // at all (else the icon does nothing).
    WeekEntryTile(const HourModel& entry, bool editable, bool mayDelete, Handlers handlers,
                  QWidget* parent = nullptr);

    const HourModel& entry() const { return m_entry; }
    bool isLocked() const { return !m_editable || m_entry.approval; }
    bool isHovering() const { return m_hovering; }
    // Shown only while hovering.
    QToolButton* deleteIcon() const { return m_icon; }
    // The texts of the summary, top to bottom.
    QStringList summaryTexts() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    void placeIcon();

    HourModel m_entry;
    bool m_editable;
    bool m_mayDelete;
    Handlers m_handlers;
    bool m_hovering = false;
    QWidget* m_summary;
    QToolButton* m_icon;
};

} // namespace orv
