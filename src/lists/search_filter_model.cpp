#include "lists/search_filter_model.h"

#include "util/text_match.h"

SearchFilterModel::SearchFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    // The proxy's own signals come after its mapping is updated, so the count is current.
    connect(this, &QAbstractItemModel::rowsInserted, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SearchFilterModel::countChanged);
}

void SearchFilterModel::setSourceModel(QAbstractItemModel* source) {
    if (QAbstractItemModel* previous = sourceModel())
        disconnect(previous, nullptr, this, nullptr);
    // Connected before the base class connects its own handlers, so the folded texts follow the
    // rows before the base class filters the changed rows again.
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid())
                        return;
                    m_folded.insert(first, last - first + 1, QString());
                    for (int row = first; row <= last; ++row)
                        m_folded[row] = foldRow(row);
                });
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        m_folded.remove(first, last - first + 1);
                });
        connect(source, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                    // `to` counts the rows before the block was taken out.
                    const int count = last - first + 1;
                    const QList<QString> block = m_folded.mid(first, count);
                    m_folded.remove(first, count);
                    m_folded.insert(to > first ? to - count : to, count, QString());
                    std::copy(block.begin(), block.end(),
                              m_folded.begin() + (to > first ? to - count : to));
                });
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        m_folded[row] = foldRow(row);
                    // The base class filters again only for its one filter role.
                    if (isFiltering())
                        invalidateRowsFilter();
                });
        connect(source, &QAbstractItemModel::modelReset, this, &SearchFilterModel::foldAllRows);
        connect(source, &QAbstractItemModel::layoutChanged, this, &SearchFilterModel::foldAllRows);
    }
    QSortFilterProxyModel::setSourceModel(source);
    foldAllRows();
    invalidateFilter();
}

void SearchFilterModel::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    const QString needle = TextMatch::fold(text);
    m_filtering = !needle.isEmpty();
    if (needle == m_foldedNeedle) {
        emit searchTextChanged();
        return;
    }
    // One reset rather than invalidateFilter(), which announces every run of rows that appears
    // or goes: a keystroke over thousands of rows sent thousands of signals, and a list view
    // handles each. A view that shows this model only while filtering switches to it after its
    // rows are in place and away from it before they all come back, so it is laid out once.
    const auto refilter = [this, &needle] {
        beginResetModel();
        m_foldedNeedle = needle;
        endResetModel();
    };
    if (needle.isEmpty()) {
        emit searchTextChanged();
        refilter();
    } else {
        refilter();
        emit searchTextChanged();
    }
}

void SearchFilterModel::setSearchRoles(const QStringList& roleNames) {
    if (roleNames == m_searchRoleNames)
        return;
    m_searchRoleNames = roleNames;
    foldAllRows();
    emit searchRolesChanged();
    invalidateFilter();
}

int SearchFilterModel::sourceRow(int row) const {
    return mapToSource(index(row, 0)).row();
}

bool SearchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_foldedNeedle.isEmpty() || sourceParent.isValid())
        return true;
    return sourceRow < m_folded.size() &&
           TextMatch::containsFolded(m_folded[sourceRow], m_foldedNeedle);
}

void SearchFilterModel::foldAllRows() {
    m_searchRoles.clear();
    m_folded.clear();
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const QHash<int, QByteArray> names = source->roleNames();
    for (const QString& name : std::as_const(m_searchRoleNames)) {
        const int role = names.key(name.toUtf8(), -1);
        if (role != -1)
            m_searchRoles.append(role);
    }
    const int rows = source->rowCount();
    m_folded.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_folded.append(foldRow(row));
}

QString SearchFilterModel::foldRow(int sourceRow) const {
    QStringList texts;
    const QModelIndex index = sourceModel()->index(sourceRow, 0);
    for (int role : m_searchRoles)
        texts.append(index.data(role).toString());
    // A line feed cannot be typed into the one-line search field, so no match spans two roles.
    return TextMatch::fold(texts.join(QLatin1Char('\n')));
}
