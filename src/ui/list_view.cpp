/*
 * Shows a table whose rows exist only as a count. The model keeps the count, the captions and the
 * state images, and has the data handler fill a fresh ListItem when the view asks for a cell's
 * text, icon, colour or tooltip. The view adds tooltips for cut-off text and passes mouse presses
 * and double clicks to its handlers. A count change that comes up during drawing has to go through
 * postItemCount.
 */
#include "ui/list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

namespace vdx {

ListView1Model::ListView1Model(QObject* parent) : QAbstractTableModel(parent) {}

int ListView1Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int ListView1Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ListView1Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ || !handler_)
        return {};
    // Roles the handler answers besides text and icon: tooltip and tint in columns 0 and 1, text
    // colour in column 1. Other roles, such as font or alignment, return before the handler runs
    // and cost no call.
    const bool markRole = (index.column() <= 1 && (role == Qt::ToolTipRole || role == Qt::BackgroundRole)) ||
                          (index.column() == 1 && role == Qt::ForegroundRole);
    if (role != Qt::DisplayRole && !(role == Qt::DecorationRole && index.column() == 0) && !markRole)
        return {};
    ListItem item;
    item.Index = index.row();
    // The whole item is filled anew for each role of each cell, so drawing one row calls the
    // handler several times; it should be quick.
    handler_(item);
    if (role == Qt::ToolTipRole) {
        const QString& tip = index.column() == 0 ? item.CaptionTip : item.ValueTip;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::ForegroundRole)
        return item.ValueForeground ? QVariant(*item.ValueForeground) : QVariant();
    if (role == Qt::BackgroundRole) {
        const std::optional<QColor>& tint = index.column() == 0 ? item.CaptionBackground : item.ValueBackground;
        return tint ? QVariant(*tint) : QVariant();
    }
    if (role == Qt::DecorationRole) {
        if (item.StateIndex < 0 || item.StateIndex >= static_cast<int>(stateImages_.size()))
            return {};
        return stateImages_[static_cast<std::size_t>(item.StateIndex)];
    }
    if (index.column() == 0)
        return item.Caption;
    // Column 1 reads SubItems 0 and column 4 reads SubItems 3; value() gives an empty text where
    // the handler filled in fewer.
    return item.SubItems.value(index.column() - 1);
}

QVariant ListView1Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return captions_.value(section);
}

Qt::ItemFlags ListView1Model::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ListView1Model::setItemCount(int count) {
    count = std::max(count, 0);
    // Row bounds are inclusive: growing from 10 to 14 inserts rows 10 to 13, shrinking back
    // removes the same ones. count_ must change between the begin and end calls, or the view's
    // idea of the rows goes wrong. An equal count signals nothing.
    if (count > count_) {
        beginInsertRows(QModelIndex(), count_, count - 1);
        count_ = count;
        endInsertRows();
    } else if (count < count_) {
        beginRemoveRows(QModelIndex(), count, count_ - 1);
        count_ = count;
        endRemoveRows();
    }
}

void ListView1Model::setCaptions(const QStringList& captions) {
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

QString ListView1::cutTextTip(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    // The item's text margin on both sides, as the style draws it.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // With a focus margin of 2 the text margin is 2 * (2 + 1) = 6, so a column of 100 pixels
    // leaves 94; a 16 pixel icon with its own margin takes 22 more and leaves 72.
    int room = columnWidth(index.column()) - margin;
    if (index.data(Qt::DecorationRole).isValid())
        room -= iconSize().width() + margin;
    if (text.isEmpty() || fontMetrics().horizontalAdvance(text) <= room)
        return {};
    const QString own = index.data(Qt::ToolTipRole).toString();
    return own.isEmpty() ? text : text + QLatin1Char('\n') + own;
}

bool ListView1::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (const QString tip = cutTextTip(index); !tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
            return true;
        }
    }
    // Text that fits ends up here, and the base class shows the cell's own tooltip.
    return QTableView::viewportEvent(event);
}

ListView1::ListView1(QWidget* parent) : QTableView(parent), model_(new ListView1Model(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font 18 pixels high gives rows of 22; the lower bound of 20 keeps room for the 16 pixel
    // icons.
    verticalHeader()->setDefaultSectionSize(std::max(20, fontMetrics().height() + 4));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
}

int ListView1::itemAt(int x, int y) const {
    const QModelIndex index = indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : -1;
}

QRect ListView1::iconRect(int item) const {
    const QRect cell = visualRect(model_->index(item, 0));
    if (!cell.isValid())
        return {};
    // The icon is centred in height: in a row of 22 pixels, one of 16 starts 3 pixels down.
    const int size = iconSize().height();
    return QRect(cell.left() + 1, cell.top() + (cell.height() - size) / 2, iconSize().width(), size);
}

int ListView1::itemIndex() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListView1::postItemCount(std::function<int()> count) {
    // A request made while another waits is dropped together with its callback; the waiting one
    // calls its own when it runs, and so reads the count of that moment.
    if (countPosted_)
        return;
    countPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, count = std::move(count)] {
            // Cleared before count() runs, so that a request made from then on is posted anew and
            // not lost.
            countPosted_ = false;
            setItemCount(count());
            // An unchanged count sends no row signals, so the repaint is asked for here to fetch
            // the texts again.
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void ListView1::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the selection has already moved when the handler runs.
    QTableView::mousePressEvent(event);
    if (onMouseDown_) {
        const QPoint p = event->position().toPoint();
        onMouseDown_(event->button(), event->modifiers(), p.x(), p.y());
    }
}

void ListView1::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here, not as a press.
    QTableView::mouseDoubleClickEvent(event);
    if (onMouseDown_) {
        const QPoint p = event->position().toPoint();
        onMouseDown_(event->button(), event->modifiers(), p.x(), p.y());
    }
    if (onDblClick_)
        onDblClick_();
}

std::array<QPixmap, 3> cutStateImages(const QImage& strip) {
    std::array<QPixmap, 3> images;
    // The strip's height is the side of a glyph. A strip of 40 x 16 fills two pixmaps and leaves
    // the third null, as 40 is less than 48.
    const int side = strip.height();
    for (int i = 0; i < 3; ++i)
        if (!strip.isNull() && strip.width() >= (i + 1) * side)
            images[static_cast<std::size_t>(i)] = QPixmap::fromImage(strip.copy(i * side, 0, side, side));
    return images;
}

}  // namespace vdx
