/*
 * Stacks a form's fields in one column, either plainly or grouped under headers that fold open and
 * shut. setFields compares the cells with the previous ones: equal cells keep their widgets and
 * get new values, different ones go through rebuild, which splits them with FieldSections and
 * fills a new holder. A UI change also ends in rebuild, working from the stored cells, values and
 * selection lists. Each tile keeps its own expanded state and hides its body when folded, so the
 * fields in it live on and still receive values.
 */
#include "modules/member/presentation/fields/field_section_builder.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/l10n/field_label_localizer.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/member/presentation/fields/field_builder.h"

namespace orv {

namespace {

constexpr int kSectionArrowSize = 20;
constexpr int kSectionPadding = 12;
constexpr int kSectionFieldGap = 8;

} // namespace

FieldSectionTile::FieldSectionTile(const QString& title, bool expanded, QWidget* parent)
    : QWidget(parent), m_expanded(expanded) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("fieldSectionHeader"));
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A tool button's size hint knows its own text and icon, not the layout placed inside it, so
    // this minimum keeps the header tall enough.
    m_header->setMinimumHeight(48);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kSectionPadding, 0, kSectionPadding, 0);
    m_title = new QLabel(title, m_header);
    // The labels lie on top of the button; letting the mouse through makes the whole header
    // clickable.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_title->font();
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(QFont::Normal);
    m_title->setFont(font);
    m_arrow = new QLabel(m_header);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(m_arrow);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(kSectionPadding, 0, kSectionPadding, kSectionPadding);
    m_bodyColumn->setSpacing(kSectionFieldGap);
    column->addWidget(m_body);
    m_body->setVisible(m_expanded);

    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    bindUi(this, [this] { showArrow(); });
}

QString FieldSectionTile::title() const {
    return m_title->text();
}

// A hidden body takes no room in the column, so a folded tile shrinks to its header. The arrow is
// redrawn here because it depends on m_expanded.
void FieldSectionTile::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
    showArrow();
}

void FieldSectionTile::showArrow() {
    const QColor color = toQColor(BuildContextX::colors(this).onSurfaceVariant);
    // Drawn for the screen's pixel ratio, so 20 px stay sharp on a scaled display.
    m_arrow->setPixmap(
        materialIconPixmap(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                           kSectionArrowSize, color, devicePixelRatioF()));
}

// The body becomes the field's parent and deletes it with the tile; m_fields just refers to it.
void FieldSectionTile::addField(FieldBuilder* field) {
    field->setParent(m_body);
    m_bodyColumn->addWidget(field);
    m_fields.append(field);
}

FieldSectionBuilder::FieldSectionBuilder(QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->setAlignment(Qt::AlignTop);
    // New labels in the user's language.
    bindUi(this, [this] {
        // Before the first setFields there is nothing to build again.
        if (m_built)
            rebuild();
    });
}

void FieldSectionBuilder::setFields(const QList<ResolvedViewFieldModel>& cells, const FieldValueMap& values,
                                    const TxtMap& txtMap) {
    m_txtMap = txtMap;
    // Changed selection lists alone do not rebuild; they are stored for the next time.
    if (m_built && cells == m_cells) {
        if (values != m_values) {
            m_values = values;
            for (FieldBuilder* field : std::as_const(m_fields))
                field->setValue(FieldValues::valueOf(m_values, field->property("fieldId").toInt()));
        }
        return;
    }
    m_cells = cells;
    m_values = values;
    rebuild();
}

void FieldSectionBuilder::rebuild() {
    m_built = true;
    m_sections = FieldSections::of(m_cells);
    // Both lists hold plain pointers into the old holder, so they are emptied before it is
    // deleted. On the first run the holder is null, which delete accepts.
    m_tiles.clear();
    m_fields.clear();
    // A fresh holder: the old fields go at once, the new ones show together.
    delete m_holder.data();
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionFieldGap);
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const auto field = [this, holder](const ResolvedViewFieldModel& cell) {
        auto* f = new FieldBuilder(cell, m_txtMap, FieldValues::valueOf(m_values, cell.viewField.fieldId),
                                   FieldLayoutType::labelInside, holder);
        // m_fields follows the order of the sections, not that of m_cells, so setFields cannot
        // match them by index and reads the id back from here.
        f->setProperty("fieldId", cell.viewField.fieldId);
        m_fields.append(f);
        return f;
    };
    if (m_sections.isPlain()) {
        for (const ResolvedViewFieldModel& cell : std::as_const(m_sections.ordered))
            column->addWidget(field(cell));
    } else {
        for (const FieldSection& section : std::as_const(m_sections.sections)) {
            // m_tiles is still empty for the first section, so that one starts open and the rest
            // folded, again after each rebuild.
            auto* tile = new FieldSectionTile(FieldLabelLocalizer::resolve(l10n, section.title.field.fieldSys,
                                                                           section.title.field.fieldLabel),
                                              m_tiles.isEmpty(), holder);
            for (const ResolvedViewFieldModel& cell : section.cells)
                tile->addField(field(cell));
            column->addWidget(tile);
            m_tiles.append(tile);
        }
    }
    m_holder = holder;
    m_column->addWidget(holder);
    // A child added to a parent already on screen starts hidden.
    holder->show();
}

} // namespace orv
