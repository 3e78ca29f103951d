#pragma once

#include <QList>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QString>

// Shows only the rows whose searched roles hold the typed text, as TextMatch compares them:
// case, full-width and half-width forms and hiragana and katakana all count as the same.
//
// Each row's searched text is folded when the row arrives or changes, never on a keystroke, so a
// keystroke costs one substring test per row.
class SearchFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    // The text as typed; empty shows every row.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // True while some rows may be hidden: the rows' order then means nothing to the user.
    Q_PROPERTY(bool filtering READ isFiltering NOTIFY searchTextChanged)
    // The role names whose texts are searched, for example ["songName", "artistName"].
    Q_PROPERTY(
        QStringList searchRoles READ searchRoles WRITE setSearchRoles NOTIFY searchRolesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit SearchFilterModel(QObject* parent = nullptr);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool isFiltering() const { return m_filtering; }
    QStringList searchRoles() const { return m_searchRoleNames; }
    void setSearchRoles(const QStringList& roleNames);
    int count() const { return rowCount(); }

    void setSourceModel(QAbstractItemModel* source) override;

    // The source row behind a shown row, for actions that act on the full list.
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void searchTextChanged();
    void searchRolesChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Takes the searched roles from the source and folds every row's searched text.
    void foldAllRows();
    QString foldRow(int sourceRow) const;

    QString m_searchText;
    QString m_foldedNeedle;
    // Announced as the needle is about to change, so a view can switch away first.
    bool m_filtering = false;
    QStringList m_searchRoleNames;
    QList<int> m_searchRoles;
    // The folded searched text of every source row, kept in step with the rows.
    QList<QString> m_folded;
};
