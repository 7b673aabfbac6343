#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QWidget>

#include "core/scope/app_scope.h"

class QAbstractButton;
class QLabel;
class QToolButton;

namespace orv {

class WorktimeInputContent;

// The title bar of the working-time pages on a phone: the title on the
// left, action (if any) on the right. Both become the bar's children.
QWidget* worktimePageBar(QLabel* title, QAbstractButton* action, QWidget* parent);

// An hour entry as a full page on a phone: a title bar with the page's
// title and a back arrow over the input block for work. closed hears true
// after a save, false when the user goes back.
class WorktimeInputPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAppBarHeight = 56;

    WorktimeInputPage(AppScope& scope, const QString& title, int tenantId, int hourDataId,
                      const QDateTime& date, std::function<void(bool saved)> closed,
                      QWidget* parent = nullptr);

    QString title() const;
    int tenantId() const { return m_tenantId; }
    int hourDataId() const { return m_hourDataId; }
    QDateTime date() const { return m_date; }
    QToolButton* backButton() const { return m_back; }
    WorktimeInputContent* content() const { return m_content; }

private:
    int m_tenantId;
    int m_hourDataId;
    QDateTime m_date;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
    WorktimeInputContent* m_content = nullptr;
};

} // namespace orv
