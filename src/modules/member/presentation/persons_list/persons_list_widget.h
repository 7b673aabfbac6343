#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include "core/models/txt_model.h"
#include "features/person_search/models/family_model.h"
#include "modules/member/services/person_list_entry.h"

class QBoxLayout;

namespace orv {

class PersonStatusAvatar;

// A column beside the person's fields, or a strip across a narrow page.
enum class PersonsListOrientation { vertical, horizontal };

// One person of the list. In a column: the avatar in a 35-px square, 8 px,
// then the name on one line, cut with an ellipsis; the selected entry sits
// on the primary-container colour. In a strip: 112 px wide, the avatar in
// a 50-px square, 4 px, then the two name parts centred one under the
// other (13-px semi-bold, 12-px); the selected entry sits on the
// surface-container colour inside a 1.5-px primary border. Changes fade
// over 180 ms.
class PersonListEntryView : public QWidget {
    Q_OBJECT

public:
    static constexpr int avatarSquare = 35;
    static constexpr int gap = 8;
    static constexpr int radius = 8;
    static constexpr int padding = 6;
    static constexpr int fadeMs = 180;
    static constexpr int stripWidth = 112;
    static constexpr int stripAvatarSquare = 50;
    static constexpr int stripGap = 4;
    static constexpr int stripRadius = 12;
    static constexpr double stripBorder = 1.5;

    PersonListEntryView(const PersonListEntry& entry, QWidget* parent = nullptr,
                        PersonsListOrientation orientation = PersonsListOrientation::vertical);

    PersonsListOrientation orientation() const { return m_orientation; }

    const PersonListEntry& entry() const { return m_entry; }
    void setEntry(const PersonListEntry& entry);
    PersonStatusAvatar* avatar() const { return m_avatar; }
    // The background as painted now (transparent when unselected).
    QColor background() const { return m_background; }
    // The background and foreground of a selected entry in the current theme.
    QColor selectedBackground() const;
    QColor selectedForeground() const;
    QRect avatarRect() const;
    // The border of a strip entry as painted now (transparent when
    // unselected or in a column).
    QColor border() const;

    QSize sizeHint() const override;

signals:
    void tapped(const HouseholdMemberModel& member);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor targetBackground() const;
    void applyLook(bool animate);
    void paintStripNames(QPainter& p, const QColor& color);

    PersonsListOrientation m_orientation;
    PersonListEntry m_entry;
    PersonStatusAvatar* m_avatar = nullptr;
    QColor m_background;
    QVariantAnimation m_fade;
};

// The household's persons in a column or a strip, in the members' order,
// the selected ones highlighted; a tap on any entry (the selected one too)
// calls back with its member.
class PersonsListWidget : public QWidget {
    Q_OBJECT

public:
    using OnSelect = std::function<void(const HouseholdMemberModel&)>;

    explicit PersonsListWidget(QWidget* parent = nullptr,
                               PersonsListOrientation orientation = PersonsListOrientation::vertical);

    PersonsListOrientation orientation() const { return m_orientation; }

    void setOnSelect(OnSelect onSelect) { m_onSelect = std::move(onSelect); }
    // Builds the entries anew when the members or values changed; a new
    // selection alone only moves the highlight.
    void setPersons(const QList<HouseholdMemberModel>& members, const QList<DataModel>& values,
                    const QList<TxtModel>& genders, const QList<TxtModel>& states, int selectedKey);

    QList<PersonListEntryView*> entryViews() const { return m_views; }

private:
    PersonsListOrientation m_orientation;
    QBoxLayout* m_column = nullptr;
    QList<PersonListEntryView*> m_views;
    QList<HouseholdMemberModel> m_members;
    QList<DataModel> m_values;
    QList<TxtModel> m_genders;
    QList<TxtModel> m_states;
    OnSelect m_onSelect;
};

} // namespace orv
