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

public:
    // Reads what is to be printed, when it is asked for.
    using Source = std::function<QCoro::Task<SheetDocument>()>;
    // What the file would be called: "<name>.pdf".
    using Name = std::function<QString()>;

    // Where the outcome is told: the holding screen's snack bar, looked up when it is needed.
    using Bar = std::function<SnackBarHost&()>;

    SheetOutput(Bar snackBar, Source source, Name name, QObject* parent = nullptr);

    // In the documents folder, named after the song or the set.
    Q_INVOKABLE QUrl suggestedFile() const;
    Q_INVOKABLE bool exists(const QUrl& file) const;
    // Writes the PDF and says so at the window's bottom, or says why not.
    Q_INVOKABLE void savePdf(const QUrl& file);
    // The print dialog, then the printer it chose.
    Q_INVOKABLE void print();

signals:
    void chordSpellingChanged();
    // The file was written; for tests and whatever waits on it.
    void saved(const QString& path);
    void printed();

private:
    QCoro::Task<std::optional<SheetDocument>> read();
    QCoro::Task<> saveTo(QString path);
    QCoro::Task<> printDocument();

    Bar m_snackBar;
    Source m_source;
    Name m_name;
    int m_spelling = 0;
};
