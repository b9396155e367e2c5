/*
 * Keeps every catalogue path back to back in one string, with starts_ holding each entry's first
 * byte, so at() slices entries out without copying. A rebuild must run beginRebuild, then append
 * for each picture, then endRebuild, so the view is reset once around the whole change.
 */
#include "Catalogue.h"

#include <QFile>

namespace kelvanor {

std::string_view Catalogue::at(int index) const
{
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t begin = starts_[i];
    // The last entry has no following start, so it ends at the buffer's end.
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return std::string_view(bytes_).substr(begin, end - begin);
}

std::string_view Catalogue::caption(int index) const
{
    const std::string_view path = at(index);
    // The offset is capped at the path's length: a path shorter than it gets an empty caption
    // instead of an out-of-range substr.
    return path.substr(std::min(captionOffset_, path.size()));
}

void Catalogue::beginRebuild(std::size_t captionOffset)
{
    beginResetModel();
    bytes_.clear();
    starts_.clear();
    captionOffset_ = captionOffset;
}

void Catalogue::append(std::string_view folder, std::string_view name)
{
    starts_.push_back(bytes_.size());
    bytes_.append(folder).append(name);
}

void Catalogue::endRebuild()
{
    endResetModel();
}

int Catalogue::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant Catalogue::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    const std::string_view text = caption(index.row());
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

QVariant Catalogue::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Dateiname");
    return {};
}

} // namespace kelvanor
