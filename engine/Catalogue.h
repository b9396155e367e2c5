#pragma once
// The picture catalogue: the full paths of all pictures in scan order, and at
// the same time the model of the settings window's list, so that list item i
// and entry i can never disagree. Paths are kept in one byte buffer: adding a
// picture allocates nothing but the path's bytes.

#include <QAbstractListModel>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor {

class Catalogue : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(starts_.size()); }
    bool isEmpty() const { return starts_.empty(); }
    std::string_view at(int index) const;
    // The list's caption: the path less its first captionOffset bytes.
    std::string_view caption(int index) const;

    // A rebuild: the view is told once at its start and once at its end.
    void beginRebuild(std::size_t captionOffset);
    void append(std::string_view folder, std::string_view name);
    void endRebuild();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::string bytes_;
    std::vector<std::uint64_t> starts_;
    std::size_t captionOffset_ = 0;
};

} // namespace kelvanor
