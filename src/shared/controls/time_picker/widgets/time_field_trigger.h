#pragma once

#include <functional>
#include <optional>

#include <QTime>
#include <QWidget>

#include "core/utils/callback.h"

class QAction;

namespace orv {

class AppTextField;

// Fixed texts of the time field, the same in every language.
struct TimeFieldTexts {
    static QString pickTime() { return QStringLiteral("Uhrzeit wählen"); }
};

// A read-only form field showing a time as "HH:mm", with a clock button at
// its end. A click on the field or the button (or Enter or Space in the
// field) opens the standard time picker at the field's time; a picked time
// goes to onChanged, a cancel reports nothing. The field is controlled: it
// shows a new time only when the owner passes it with setTime().
class TimeFieldTrigger : public QWidget {
    Q_OBJECT

public:
    struct Params {
        QString label{};
        QTime time{};
        std::function<void(QTime)> onChanged{};
        std::optional<QString> errorText{};
    };

    explicit TimeFieldTrigger(Params params, QWidget* parent = nullptr);

    QTime time() const { return m_time; }
    void setTime(QTime time);
    void setErrorText(const std::optional<QString>& errorText);

    AppTextField* field() const { return m_field; }
    QAction* pickAction() const { return m_pick; }

    // Opens the time picker, as a click on the field does.
    void openPicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTextField* m_field = nullptr;
    QAction* m_pick = nullptr;
    QTime m_time;
    std::function<void(QTime)> m_onChanged;
};

// The standard time picker: a time edit with "Abbrechen" and "OK" on the
// nearest dialog host. done gets the picked time, or none when cancelled or
// dismissed; it runs only while context lives.
void showStandardTimePicker(QWidget* context, QTime initialTime, Callback<std::optional<QTime>> done);

} // namespace orv
