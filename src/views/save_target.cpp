/*
 * Turns the answer of a save dialog into a path and holds it back while an existing file would be
 * replaced. A dialog URL is normalised first; a path with no regular file goes out through
 * accepted at once, while an existing file is kept in m_pending next to a question naming it. A
 * yes releases that path, a no drops it, and a language change rebuilds the question from the same
 * pending path.
 */
#include "views/save_target.h"

#include "app/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString replaceText(const QString& path) {
    return SaveTarget::tr("「%1」はすでにあります。\n置き換えますか？")
        .arg(QFileInfo(path).fileName());
}
} // namespace

SaveTarget::SaveTarget(QObject* parent)
    : QObject(parent) {
    // An open question is asked again in the new language.
    connect(&appSettings(), &AppSettings::languageChanged, this, [this] {
        if (m_replaceQuestion.isEmpty())
            return;
        m_replaceQuestion = replaceText(m_pending);
        emit replaceQuestionChanged();
    });
}

QUrl SaveTarget::startFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QString SaveTarget::pathFromDialog(const QUrl& file) {
    QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const qsizetype typed = path.lastIndexOf(QStringLiteral("//"));
    // In "/home/me//tmp/songs.csv" the last double slash is at 8, so slicing from 9 gives
    // "/tmp/songs.csv". One at index 0 is left to cleanPath.
    if (typed > 0) {
        path = path.sliced(typed + 1);
        // A typed Windows path keeps its drive letter: "/D:/songs.csv" is "D:/songs.csv".
        if (path.size() >= 3 && path.at(1).isLetter() && path.at(2) == u':')
            path = path.sliced(1);
    }
    return QDir::cleanPath(path);
}

void SaveTarget::choose(const QUrl& file) {
    const QString path = pathFromDialog(file);
    const QFileInfo target(path);
    if (!target.exists() || !target.isFile()) {
        emit accepted(path);
        return;
    }
    m_pending = path;
    m_replaceQuestion = replaceText(path);
    emit replaceQuestionChanged();
}

void SaveTarget::confirm() {
    // Copied first, because cancel() empties m_pending. With nothing pending the copy is empty and
    // nothing is accepted.
    const QString path = m_pending;
    cancel();
    if (!path.isEmpty())
        emit accepted(path);
}

void SaveTarget::cancel() {
    m_pending.clear();
    if (m_replaceQuestion.isEmpty())
        return;
    m_replaceQuestion.clear();
    emit replaceQuestionChanged();
}
