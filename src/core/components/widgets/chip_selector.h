#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QSet>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include "core/theme/text_styles.h"

namespace orv {

// One choice chip: rounded, outlined when not chosen, filled with a check
// mark when chosen.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT

public:
    ChoiceChip(const QString& text, UIRegion region, QWidget* parent = nullptr);

    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);
    // How long a change of the choice takes on screen while the chip is
    // shown; 0 (the default) shows it at once.
    void setChangeDuration(int milliseconds) { m_changeDuration = milliseconds; }
    // 0 not chosen … 1 chosen, in between while a change is on its way.
    qreal chosenProgress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setProgress(qreal progress);

    UIRegion m_region;
    bool m_chosen = false;
    int m_changeDuration = 0;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

// A row of choice chips, one per option, wrapped over lines (8 between
// chips, 4 between lines). One choice at a time: tapping a chip makes the
// set exactly that option; tapping the chosen chip keeps it. onChanged gets
// the set after every tap, or nullopt when it is empty.
class ChipSelector : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(std::optional<QSet<QString>>)>;

    // Later changes of the caller's selection are not taken over: the
    // selector keeps its own set from here on.
    ChipSelector(const QStringList& options, const QSet<QString>& initialSelection, OnChanged onChanged,
                 UIRegion region = UIRegion::search, QWidget* parent = nullptr);

    const QSet<QString>& selection() const { return m_selection; }
    QList<ChoiceChip*> chips() const { return m_chips; }

private:
    void tap(const QString& option);

    QSet<QString> m_selection;
    OnChanged m_onChanged;
    QList<ChoiceChip*> m_chips;
};

} // namespace orv
