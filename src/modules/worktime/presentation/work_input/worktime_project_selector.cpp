/*
 * Shows four drop-downs, one for each level from project to article, and reports the user's picks.
 * The owner's Params are the only source of what is offered and chosen: setParams() stores them,
 * apply() hands each level its share, and applyLevel() either refreshes the existing box or
 * replaces it. A pick only calls the level's handler. The box keeps the picked row until the owner
 * passes new params, which then confirm the pick or set it back.
 */
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/worktime_input_texts.h"

namespace orv {

namespace {

constexpr int kSpacing = 12;

template <class T> QList<WorktimeProjectSelector::Item> itemsOf(const QList<T>& records) {
    QList<WorktimeProjectSelector::Item> out;
    out.reserve(records.size());
    for (const T& r : records)
        out.append({r.id, r.name});
    return out;
}

} // namespace

// Makes only the frames and captions. The boxes come from apply(), because their identity contains
// the caption in the current language.
WorktimeProjectSelector::WorktimeProjectSelector(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);
    for (LevelView& level : m_levels) {
        level.frame = new QWidget(this);
        auto* rows = new QVBoxLayout(level.frame);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        level.caption = new QLabel(level.frame);
        rows->addWidget(level.caption);
        m_column->addWidget(level.frame);
    }
    bindUi(this, [this] {
        for (Level l : {project, structure, segment, article}) {
            m_levels[l].caption->setText(label(l));
            applyTextStyle(m_levels[l].caption,
                           BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog));
        }
        apply();
    });
}

QString WorktimeProjectSelector::label(Level level) const {
    const AppLocalizations& l = BuildContextX::l10n(this);
    switch (level) {
    case project:
        return WorktimeInputTexts::selectProject(l);
    case structure:
        return WorktimeInputTexts::selectStructure(l);
    case segment:
        return WorktimeInputTexts::selectSegment(l);
    case article:
        return WorktimeInputTexts::selectArticle(l);
    }
    return QString();
}

void WorktimeProjectSelector::setParams(Params params) {
    m_params = std::move(params);
    apply();
}

void WorktimeProjectSelector::apply() {
    applyLevel(project, itemsOf(m_params.projects), m_params.projectId, m_params.onProject);
    applyLevel(structure, itemsOf(m_params.structures), m_params.structureId, m_params.onStructure);
    applyLevel(segment, itemsOf(m_params.segments), m_params.segmentId, m_params.onSegment);
    applyLevel(article, itemsOf(m_params.articles), m_params.articleId, m_params.onArticle);
}

// Brings one level up to date. An id that is not among the items counts as nothing chosen.
// Example: items 3 and 7 with 7 chosen end in "-7-[3,7]". If the user picks 3 and the owner keeps
// 7, the identity is the same and the box is set back to 7; if the owner takes 3, it ends in
// "-3-[3,7]" and a new box is made.
void WorktimeProjectSelector::applyLevel(Level level, const QList<Item>& items, std::optional<int> chosen,
                                         const Handler& handler) {
    std::optional<int> shown;
    if (chosen) {
        for (const Item& item : items) {
            if (item.id == *chosen)
                shown = chosen;
        }
    }
    // The records' ids belong to the identity: a list of the same length
    // from another project or segment must not keep the previous ids under
    // new names.
    QStringList ids;
    ids.reserve(items.size());
    for (const Item& item : items)
        ids.append(QString::number(item.id));
    // One arg() call with all three values fills them in a single pass, so a percent sign in a
    // caption is not taken for a placeholder.
    const QString identity =
        QStringLiteral("%1-%2-[%3]")
            .arg(label(level), shown ? QString::number(*shown) : QStringLiteral("null"), ids.join(u','));
    LevelView& view = m_levels[level];
    if (view.box && view.identity == identity) {
        // Same box and records: the handler and the names may be new, and a
        // pick the owner did not take must not linger.
        for (int i = 0; i < items.size(); ++i)
            view.box->setItemText(i, items[i].name);
        // Setting the index in code does not emit activated, so this does not call the handler; -1
        // leaves the box without a choice.
        view.box->setCurrentIndex(shown ? view.box->findData(*shown) : -1);
        connectHandler(view.box, handler);
        return;
    }
    if (view.box) {
        // Later: a pick in this very box may be what brought us here.
        view.frame->layout()->removeWidget(view.box);
        view.box->hide();
        // The old box lives on until the event loop runs again and must not report a pick in that
        // time.
        view.box->disconnect(this);
        view.box->deleteLater();
    }
    view.box = makeBox(items, shown);
    connectHandler(view.box, handler);
    view.box->setParent(view.frame);
    view.frame->layout()->addWidget(view.box);
    view.box->show();
    view.box->setAccessibleName(label(level));
    view.identity = identity;
}

QComboBox* WorktimeProjectSelector::makeBox(const QList<Item>& items, std::optional<int> shown) {
    auto* box = new QComboBox;
    // The width hint comes from a fixed number of characters, not from the longest name, so a long
    // project name does not widen the form. The open list cuts such names at the right.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->view()->setTextElideMode(Qt::ElideRight);
    for (const Item& item : items)
        box->addItem(item.name, item.id);
    box->setCurrentIndex(shown ? box->findData(*shown) : -1);
    box->setEnabled(!items.isEmpty());
    return box;
}

// Leaves exactly one connection from the box to this selector. Without the disconnect, each
// refresh of a kept box would add a handler, and one pick would be reported several times.
void WorktimeProjectSelector::connectHandler(QComboBox* box, const Handler& handler) {
    box->disconnect(this);
    // The handler travels as a copy in the connection: a pick may lead to
    // setParams(), which replaces m_params while the handler runs.
    connect(box, &QComboBox::activated, this, [box, handler](int index) {
        if (handler)
            handler(box->itemData(index).toInt());
    });
}

} // namespace orv
