#pragma once
// The parameter list view: a report view whose model holds no items of its
// own, only an item count; it asks a data handler for the texts and the
// state image of an item each time it draws one (the owner-data idea).

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStringList>
#include <QTableView>

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vdx {

// One item as a data request fills it.
struct ListItem {
    int32_t Index = 0;                        // item number asked for
    QString Caption;                          // column 0
    QStringList SubItems;                     // columns 1 to 4
    int StateIndex = -1;                      // state image: 0 closed group, 1 open group, 2 parameter
    QString ValueTip;                         // tooltip of column 1; empty for none
    std::optional<QColor> ValueBackground;    // tint of column 1; none: the list's own
    QString CaptionTip;                       // tooltip of column 0; empty for none
    std::optional<QColor> CaptionBackground;  // tint of column 0; none: the list's own
    std::optional<QColor> ValueForeground;    // text colour of column 1; none: the list's own
};

class ListView1;

// The item model of ListView1: an item count, five report columns and the
// state images; every text (and the value column's tooltip, tint and text
// colour) comes from the data handler.
class ListView1Model : public QAbstractTableModel {
public:
    static constexpr int kColumns = 5;
    using DataHandler = std::function<void(ListItem& item)>;

    explicit ListView1Model(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Grows or shrinks the item count at its end; items keep their numbers,
    // as an owner-data list keeps them.
    void setItemCount(int count);
    int itemCount() const { return count_; }

    void setDataHandler(DataHandler handler) { handler_ = std::move(handler); }
    void setCaptions(const QStringList& captions);
    void setStateImages(const std::array<QPixmap, 3>& images) { stateImages_ = images; }
    const QPixmap& stateImage(int i) const { return stateImages_[static_cast<std::size_t>(i)]; }

private:
    int count_ = 0;
    DataHandler handler_;
    QStringList captions_;
    std::array<QPixmap, 3> stateImages_;
};

// The list view of the parameter page: report columns, whole-row selection,
// grid lines, read-only, white, bordered. Mouse presses and double clicks go
// to the handlers set on it, in viewport (client) pixels.
class ListView1 : public QTableView {
public:
    using MouseDownHandler =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y)>;
    using DblClickHandler = std::function<void()>;

    explicit ListView1(QWidget* parent = nullptr);

    ListView1Model* itemModel() const { return model_; }
    void setItemCount(int count) { model_->setItemCount(count); }
    int itemCount() const { return model_->itemCount(); }

    // Item under a point of the viewport, or -1.
    int itemAt(int x, int y) const;
    // Rectangle of an item's state image, in viewport pixels (empty when the item is not shown).
    QRect iconRect(int item) const;
    // The selected item, or -1.
    int itemIndex() const;
    // The tooltip of a cell whose text is cut off: the whole text, then the
    // cell's own tooltip if it has one. Empty when the text fits.
    QString cutTextTip(const QModelIndex& index) const;

    // Sets the item count to `count()` later, on the event loop: a data request
    // must not change the count while the view draws. One request at a time.
    void postItemCount(std::function<int()> count);

    void setOnMouseDown(MouseDownHandler handler) { onMouseDown_ = std::move(handler); }
    void setOnDblClick(DblClickHandler handler) { onDblClick_ = std::move(handler); }

protected:
    // A cell whose text is cut off shows it whole as its tooltip.
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ListView1Model* model_;
    MouseDownHandler onMouseDown_;
    DblClickHandler onDblClick_;
    bool countPosted_ = false;
};

// Cuts a strip of equal square glyphs (48 x 16 gives three 16 x 16) into pixmaps.
std::array<QPixmap, 3> cutStateImages(const QImage& strip);

}  // namespace vdx
