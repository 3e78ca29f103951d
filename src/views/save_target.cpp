#include "views/save_target.h"

#include "views/import_export.h"

#include <QFileInfo>

SaveTarget::SaveTarget(QObject* parent)
    : QObject(parent) {}

QUrl SaveTarget::startFolder() {
    return ImportExport::exportFolder();
}

void SaveTarget::choose(const QUrl& file) {
    const QString path = ImportExport::pathFromDialog(file);
    const QFileInfo target(path);
    if (!target.exists() || !target.isFile()) {
        emit accepted(path);
        return;
    }
    m_pending = path;
    m_replaceQuestion =
        QStringLiteral("「%1」はすでにあります。\n置き換えますか？").arg(target.fileName());
    emit replaceQuestionChanged();
}

void SaveTarget::confirm() {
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
