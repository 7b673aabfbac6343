#pragma once

#include <optional>

#include <QDateTime>
#include <QTime>
#include <QWidget>

#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"

class QLabel;

namespace orv {

class AppLocalizations;
class TimeFieldTrigger;

// The hint that the user most likely forgot to clock out.
QString forgottenClockOutHint(const AppLocalizations& l10n);

// The body of the forgotten clock-out dialog: the hint and the field for
// the actual end, which lies on the timer's start day in the application
// zone, after the start and at the latest at the day's end, picked as
// 00:00 (the midnight after it); a paused timer ends at the latest where
// its pause began.
class ForgottenClockOutBody : public QWidget {
    Q_OBJECT

public:
    explicit ForgottenClockOutBody(AppInstant start, std::optional<AppInstant> pausedAt = std::nullopt,
                                   QWidget* parent = nullptr);

    QTime selectedTime() const { return m_selected; }
    // As a pick in the field does: takes the time and clears the error.
    void setSelectedTime(QTime time);
    // The selected end when it is allowed; otherwise none, and the field
    // shows why.
    std::optional<AppInstant> acceptedEnd();
    const std::optional<QString>& errorText() const { return m_error; }
    // Shows why an earlier answer was not carried out, as the field's error.
    void showReason(const QString& reason);
    TimeFieldTrigger* timeField() const { return m_field; }

private:
    void applyTexts();

    AppInstant m_start;
    QDateTime m_startLocal;
    QDateTime m_latestEnd;
    QTime m_selected;
    std::optional<QString> m_error;
    QLabel* m_hint = nullptr;
    // Where the minutes after midnight go; only for a timer that holds some.
    QLabel* m_afterMidnight = nullptr;
    TimeFieldTrigger* m_field = nullptr;
};

// Asks for the actual end of a timer left running since an earlier day, or
// whether to discard it (confirmed once more), over the whole window; a
// click outside does not close it. Asked again, it opens on the end chosen
// before and shows the reason. done gets the choice, or none when the
// dialog closed otherwise; it runs only while context lives. Nothing is
// booked here.
void showForgottenClockOutDialog(QWidget* parent, const ForgottenClockOutAsk& ask, QObject* context,
                                 Callback<std::optional<ForgottenClockOutResult>> done);

} // namespace orv
