#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/logging/log_types.h"

class QLabel;
class QPushButton;
class QTextDocument;

namespace orv {

class AppScope;
class DebugLogFilterNotifier;
class DebugLogListModel;
class DebugLogNotifier;
struct DebugLogEntry;

// A level filter of the console: the label in the level's colour over a
// 2-pixel underline while shown, grey over a faint 1-pixel line otherwise.
class LevelChip : public QAbstractButton {
    Q_OBJECT

public:
    LevelChip(LogLevel level, const QString& label, QColor color, QWidget* parent = nullptr);

    LogLevel level() const { return m_level; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LogLevel m_level;
    QColor m_color;
    bool m_active = true;
};

// Paints one entry: monospace, in the colour of its level, the source type
// in its own colour and the context lines small and grey.
class DebugLogDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DebugLogDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The entry laid out as shown, at the given width.
    void layoutEntry(QTextDocument& doc, const DebugLogEntry& entry, int width) const;

private:
    QListView* m_view;
};

// The entry list, anchored at the bottom: while the entries fill less than
// its height they sit at its lower edge, the newest last, as a log reads.
class DebugLogListView : public QListView {
    Q_OBJECT

public:
    using QListView::QListView;

    // Room left empty above the entries.
    int topGap() const { return m_gap; }

protected:
    void updateGeometries() override;

private:
    int m_gap = 0;
};

// The debug console: level filters, "Copy" and "Clear" over the list of
// log entries, the newest at the bottom.
class DebugConsolePanel : public QWidget {
    Q_OBJECT

public:
    explicit DebugConsolePanel(AppScope& scope, QWidget* parent = nullptr);

    QListView* listView() const { return m_list; }
    DebugLogListModel* model() const { return m_model; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* clearButton() const { return m_clear; }
    const QList<LevelChip*>& chips() const { return m_chips; }

    // Puts the shown entries on the clipboard, newest first.
    void copyShown();

private:
    void sync();

    QPointer<DebugLogNotifier> m_log;
    QPointer<DebugLogFilterNotifier> m_filter;
    DebugLogListModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QList<LevelChip*> m_chips;
    QPushButton* m_copy = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    bool m_followNewest = true;
};

} // namespace orv
