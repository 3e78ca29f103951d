#pragma once

#include "print/sheet_document.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>
#include <optional>

class SnackBarHost;

// The print action of a screen: saves what the screen shows as PDF, or sends it to a printer
// through the system's print dialog. The screen's model owns one and hands it the document.
class SheetOutput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the screens' models")
    // How transposed chords are spelled on paper (a ChordSpelling value); bound to the setting.
    Q_PROPERTY(int chordSpelling MEMBER m_spelling NOTIFY chordSpellingChanged)
    // The size of the type on paper (a PaperType value) and whether each song is fitted to as
    // few sheets as it goes on; both kept for the next time.
    Q_PROPERTY(int paperType READ paperType WRITE setPaperType NOTIFY paperChanged)
    Q_PROPERTY(bool fitEachSong READ fitEachSong WRITE setFitEachSong NOTIFY paperChanged)
    // Whether the screen belongs to a set, whose sheets and book can be asked for; and whether
    // that set is more than what the screen shows (a song of it).
    Q_PROPERTY(bool hasSet READ hasSet NOTIFY setChanged)
    Q_PROPERTY(bool setIsMore READ setIsMore NOTIFY setChanged)

public:
    // Reads what is to be printed, when it is asked for.
    using Source = std::function<QCoro::Task<SheetDocument>()>;
    // What the file would be called: "<name>.pdf".
    using Name = std::function<QString()>;

    // Where the outcome is told: the holding screen's snack bar, looked up when it is needed.
    using Bar = std::function<SnackBarHost&()>;

    SheetOutput(Bar snackBar, Source source, Name name, QObject* parent = nullptr);

    // What can be put on paper: what the screen shows, the set it belongs to, that set as a book.
    enum What { Shown = 0, Set = 1, Songbook = 2 };
    Q_ENUM(What)

    // The set the screen belongs to, and what its file is called; `isShown` when the screen shows
    // the whole set.
    void setSet(Source set, Name setName, bool isShown);

    int paperType() const;
    void setPaperType(int type);
    bool fitEachSong() const;
    void setFitEachSong(bool fit);
    bool hasSet() const { return bool(m_set); }
    bool setIsMore() const { return bool(m_set) && !m_setIsShown; }

    // In the documents folder, named after the song or the set.
    Q_INVOKABLE QUrl suggestedFile(int what = Shown) const;
    Q_INVOKABLE bool exists(const QUrl& file) const;
    // Writes the PDF and says so at the window's bottom, or says why not.
    Q_INVOKABLE void savePdf(const QUrl& file, int what = Shown);
    // The print dialog, then the printer it chose.
    Q_INVOKABLE void print(int what = Shown);

signals:
    void chordSpellingChanged();
    void paperChanged();
    // A viewer learns whether it shows a song of a set when it starts loading.
    void setChanged();
    // The file was written; for tests and whatever waits on it.
    void saved(const QString& path);
    void printed();

private:
    QCoro::Task<std::optional<SheetDocument>> read(int what);
    QCoro::Task<> saveTo(QString path, int what);
    QCoro::Task<> printDocument(int what);

    Bar m_snackBar;
    Source m_source;
    Name m_name;
    Source m_set;
    Name m_setName;
    bool m_setIsShown = false;
    int m_spelling = 0;
};
