#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/services/key_result_cards.h"

class QLabel;
class QListView;
class QVariantAnimation;

namespace orv {

class LoadStateView;

class ModuleTenantNotifier;
class TileListMouse;
class KeyManagementDrawerNotifier;
class KeySettingsSlideIn;
class SuperContextMenuPopup;

// The result list's cards as rows. A new list with the same distributions
// in the same order only repaints the rows that changed, so a return or a
// new selection does not rebuild the view.
class KeyResultListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The cards of a drawer state. Only the cards that changed are built
    // again: a new selection in the same list touches the two rows
    // concerned, a changed distribution its own card; texts are formatted
    // again only for records whose shown fields changed.
    void show(const AppLocalizations& l10n, const QList<KeyModel>& keys,
              const QList<KeyDistribution>& distributions, const std::optional<KeyModel>& selectedKey,
              const std::optional<KeyDistribution>& selectedDistribution, ActiveDataViewMode mode);

    void setCards(QList<KeyResultCard> cards);
    const QList<KeyResultCard>& cards() const { return m_cards; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // What the cards were built from, besides the distributions.
    struct Basis {
        const AppLocalizations* l10n = nullptr;
        QList<KeyModel> keys;
        QHash<qint64, QString> numbers;
        std::optional<qint64> selectedKeyId;
        QString selectedKeyNumber;
        ActiveDataViewMode mode = ActiveDataViewMode::activeOnly;
    };

    void setSelected(std::optional<qint64> distributionId, bool selected);

    QList<KeyResultCard> m_cards;
    QHash<qint64, int> m_rowOf; // the first row of each distribution id
    std::optional<Basis> m_basis;
    QList<KeyDistribution> m_distributions;
    std::optional<qint64> m_selectedId;
};

// Paints one distribution card: the avatar (faded and struck through once
// returned), title and subtitle, the hover or selection background and the
// menu button, which fades in on the hovered or selected card.
class KeyCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kCardHeight = 56;
    static constexpr int kMoreButtonSize = 28;
    static constexpr int kAvatarSize = 35;

    KeyCardDelegate(const KeyResultListModel& model, QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static QRect moreButtonRect(const QRect& rect);

    // The row under the pointer and how far its menu button has faded in.
    void setHover(int row, qreal opacity) {
        m_hoverRow = row;
        m_hoverOpacity = opacity;
    }
    int hoverRow() const { return m_hoverRow; }

private:
    const KeyResultListModel& m_model;
    QListView* m_view;
    int m_hoverRow = -1;
    qreal m_hoverOpacity = 0;
};

// The result pane of key management: the distributions of the selected key
// set, or of all sets, in the drawer's mode, as cards with their menu. It
// also carries out the main bar's new distribution, export and settings.
// With navigate-on-select (the narrow layouts) a selected card also opens
// its distribution's page.
class KeyManagementResultView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHoverFadeMs = 150;

    explicit KeyManagementResultView(AppScope& scope, QWidget* parent = nullptr,
                                     bool navigateOnSelect = false);
    ~KeyManagementResultView() override;

    QListView* list() const { return m_list; }
    const KeyResultListModel& model() const { return m_model; }
    QLabel* headingLabel() const { return m_heading; }
    QLabel* emptyLabel() const { return m_emptyText; }
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the list or its empty
    // page (a failed reload in a line above it).
    LoadStateView* loadState() const { return m_load; }
    // The list or its empty page while it shows, else null.
    QWidget* currentPage() const;
    // The settings panel while it is open.
    KeySettingsSlideIn* settings() const;

    // Opens the menu of a card at a global position; null without such a card.
    SuperContextMenuPopup* openCardMenu(int row, QPointF globalPos);

    void selectDistribution(const KeyDistribution& distribution);
    void returnDistribution(const KeyDistribution& distribution);
    void handleDownloadReceipt(const KeyDistribution& distribution);
    void handleExport();
    void handleAddKey();
    void handleSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindTenant();
    void registerHandlers();
    void refresh();
    void setHoverRow(int row);
    bool mayWrite() const;
    KeyManagementDrawerNotifier* notifier() const;

    AppScope& m_scope;
    bool m_navigateOnSelect = false;
    ModuleTenantNotifier& m_tenant;
    Watch<KeyManagementDrawerNotifier> m_state;
    KeyResultListModel m_model;
    LoadStateView* m_load = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_heading = nullptr;
    QListView* m_list = nullptr;
    KeyCardDelegate* m_delegate = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    TileListMouse* m_mouse = nullptr;
    QVariantAnimation* m_hoverFade = nullptr;
    QPointer<KeySettingsSlideIn> m_settings;
};

} // namespace orv
