#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// Where a save dialog's answer leads. Neither the desktop's dialog nor Qt's own is left to
// confirm a replace: an existing file is replaced only after the question here is answered yes,
// and anything there that is not a regular file is left to the writer, which refuses it.
class SaveTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The question asked before a file is replaced; empty when none is pending.
    Q_PROPERTY(QString replaceQuestion READ replaceQuestion NOTIFY replaceQuestionChanged)

public:
    explicit SaveTarget(QObject* parent = nullptr);

    QString replaceQuestion() const { return m_replaceQuestion; }

    // Where the dialog starts: the user's documents folder.
    Q_INVOKABLE static QUrl startFolder();
    // The path that a save dialog's answer stands for. Qt's own dialog appends a typed absolute
    // path to the folder it shows ("/home/me//tmp/songs.csv"): the typed path is taken as it is.
    static QString pathFromDialog(const QUrl& file);
    // The dialog's answer: `accepted` at once for a new file, after confirm() for an existing one.
    Q_INVOKABLE void choose(const QUrl& file);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void replaceQuestionChanged();
    void accepted(const QString& path);

private:
    QString m_replaceQuestion;
    QString m_pending;
};
