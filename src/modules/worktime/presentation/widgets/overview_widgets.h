#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QString>

#include "core/theme/app_theme.h"
#include "core/theme/text_theme.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class AppLocalizations;
struct TimeOffRange;

// The look the three overview tabs share: cards, legends, signed hours and
// the loading and error forms.
namespace OverviewLook {

// Tertiary for 0 or more, else the error colour.
QColor balanceColor(const QWidget* context, double value);
// "+" for 0 or more, then the hours with unit.
QString signedHours(double hours);
// A label in a style; bold from 600 up.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
TextStyle sized(const QWidget* context, double size, int weight, const QColor& color);
// A dot, the label and the value, 6 px apart.
QWidget* legendItem(const QWidget* context, const QColor& dot, const QString& label, const QString& value,
                    int valueWeight, int valueSpacing = 6);
// Centred: the progress indicator.
QWidget* progress(QWidget* parent = nullptr);
// The module's sentence for a failed load (its start-up, the live timer).
QString loadFailed(const AppLocalizations& l10n);
QWidget* centredText(const QString& text, QWidget* parent = nullptr);
// The items in rows, centred, 16 px apart and 8 px between rows.
QWidget* wrappingLegend(const QList<QWidget*>& items, QWidget* parent = nullptr);
QColor fixed(const char* hex);

} // namespace OverviewLook

// A rounded panel in the card colour holding a column.
class OverviewCard : public QFrame {
    Q_OBJECT

public:
    OverviewCard(int radius, int padding, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QVBoxLayout* m_column;
};

// Children in one row, 12 px apart, scrolling sideways inside a 16 by 12 px
// inset, the scrollbar always shown below the row.
class HorizontalScrollStrip : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 12;

    explicit HorizontalScrollStrip(const QList<QWidget*>& children, QWidget* parent = nullptr);
    QList<QWidget*> items() const { return m_items; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

private:
    QList<QWidget*> m_items;
};

// One holiday or absence period: icon, article name, the period's dates and
// a figure at the right.
class TimeOffPeriodTile : public OverviewCard {
    Q_OBJECT

public:
    TimeOffPeriodTile(const QString& iconName, const TimeOffRange& range, const QString& figure,
                      QWidget* parent = nullptr);
    QString titleText() const;
    QString datesText() const;
    QString figureText() const;

private:
    QLabel* m_title;
    QLabel* m_dates;
    QLabel* m_figure;
};

} // namespace orv
