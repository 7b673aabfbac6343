#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/services/sync_overview/document_sync_overview_state.h"
#include "shared/controls/data_grid/data_grid_types.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orv {

class AppLocalizations;
class DocumentSyncOverviewConfirmationDialogs;
class SuperDataGrid;

// Opens the working-copy overview ("In Arbeit") of the tenant over screen.
// Once it has closed, the tenant's sync status is loaded afresh (so the
// command bar's badge recounts) and closed runs while screen lives.
void showDocumentSyncOverviewDialog(QWidget* screen, AppScope& scope, int tenantId,
                                    Callback<Unit> closed = {});

// A small round dot in one colour.
class _StatusDot : public QWidget {
public:
    explicit _StatusDot(QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// "Label: count" in a pill tinted in the state's colour.
class SummaryPill : public QWidget {
public:
    SummaryPill(DocumentSyncState state, QWidget* parent = nullptr);
    void setCount(const QString& label, int count);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DocumentSyncState m_state;
    _StatusDot* m_dot;
    QLabel* m_text;
};

// The state of a copy as a badge cell of the overview's table.
struct StatusBadge {
    static GridBadgeStyle style();
    static GridCell cell(const QString& column, DocumentSyncState state, const QWidget* context);
};

// The first column of the overview: the document's name and, beneath it,
// its folder ("Vorlagen" for a template).
class DocumentNameCell : public QStyledItemDelegate {
public:
    using ItemAt = std::function<const DocumentSyncItem*(int sourceRow)>;

    DocumentNameCell(ItemAt itemAt, QObject* parent);

    static QString title(const DocumentSyncItem& item);
    // None without a folder label (and for no template).
    static std::optional<QString> subtitle(const DocumentSyncItem& item, const AppLocalizations& l10n);
    // The second line's font, beside the row's.
    static QFont subtitleFont(const QFont& rowFont);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ItemAt m_itemAt;
};

// The copies in a bordered box: four columns, one selected row, and a
// selection that a click changes but never clears. Without copies the box
// says so instead.
class _DocumentSyncTable : public QWidget {
    Q_OBJECT

public:
    explicit _DocumentSyncTable(QWidget* parent = nullptr);

    void showItems(const QList<DocumentSyncItem>& items, const std::optional<DocumentSyncItem>& selected);
    void showSelected(const std::optional<DocumentSyncItem>& selected);
    SuperDataGrid* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }
    // The cell texts of the shown rows, top to bottom ("Dokument" holds
    // the title).
    QList<QStringList> rowTexts() const;

signals:
    void selectRequested(qint64 documentId, const QString& file);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    QStackedWidget* m_stack;
    SuperDataGrid* m_grid;
    QLabel* m_empty;
    DocumentNameCell* m_nameCell = nullptr;
    QList<DocumentSyncItem> m_items;
    bool m_updating = false;
};

// Heading, the four counts and the table.
class DocumentsInProgressContent : public QWidget {
    Q_OBJECT

public:
    explicit DocumentsInProgressContent(QWidget* parent = nullptr);

    void showItems(const QList<DocumentSyncItem>& items, const std::optional<DocumentSyncItem>& selected);
    void showSelected(const std::optional<DocumentSyncItem>& selected);
    QLabel* heading() const { return m_heading; }
    QList<SummaryPill*> pills() const { return m_pills; }
    _DocumentSyncTable* table() const { return m_table; }

signals:
    void selectRequested(qint64 documentId, const QString& file);

private:
    void retranslate();

    QLabel* m_heading;
    QList<SummaryPill*> m_pills;
    _DocumentSyncTable* m_table;
    QList<DocumentSyncItem> m_items;
};

// "Aktuell" for a synchronised copy, else "Server übernehmen" and "Lokal
// hochladen".
class SyncActionButtons : public QWidget {
    Q_OBJECT

public:
    explicit SyncActionButtons(QWidget* parent = nullptr);

    void update(const std::optional<DocumentSyncItem>& selected, bool busy);
    QPushButton* upToDateButton() const { return m_upToDate; }
    QPushButton* useServerButton() const { return m_useServer; }
    QPushButton* uploadLocalButton() const { return m_uploadLocal; }

signals:
    void useServerRequested();
    void uploadLocalRequested();

private:
    void retranslate();

    QPushButton* m_upToDate;
    QPushButton* m_useServer;
    QPushButton* m_uploadLocal;
    bool m_busy = false;
};

// The dialog's body: the list (or a progress indicator while it loads) and
// the row of actions beneath it.
class DocumentSyncOverview : public QWidget {
    Q_OBJECT

public:
    DocumentSyncOverview(AppScope& scope, int tenantId, DocumentSyncOverviewState::ResolveOperation resolve,
                         DocumentSyncOverviewState::OpenOperation open, QWidget* parent = nullptr);
    ~DocumentSyncOverview() override;

    DocumentSyncOverviewState& state() const { return *m_state; }
    DocumentsInProgressContent* content() const { return m_content; }
    QWidget* progressIndicator() const { return m_progress; }
    QPushButton* finishButton() const { return m_finish; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* revealButton() const { return m_reveal; }
    SyncActionButtons* syncButtons() const { return m_sync; }

    // The button text of "show in the file manager".
    static QString _revealText(const AppLocalizations& l10n);

private:
    void refresh();
    void retranslate();
    void askSync(DocumentConflictChoice choice);
    void _finishWork();

    DocumentSyncOverviewState* m_state;
    std::unique_ptr<DocumentSyncOverviewConfirmationDialogs> m_dialogs;
    QStackedWidget* m_stack;
    QWidget* m_progress;
    DocumentsInProgressContent* m_content;
    QPushButton* m_finish;
    QPushButton* m_open;
    QPushButton* m_reveal;
    SyncActionButtons* m_sync;
    int m_shownRevision = -1;
};

} // namespace orv
