/*
 * Chooses the Japanese text a user sees for a storage event or a StorageError. forFailure() and
 * forGroupFailure() give whole sentences, preferring the message the error already carries and
 * otherwise going by its cause; reasonOf() gives only the reason, from the cause and then SQLite's
 * result code. Each text is looked up through Qt's translation under the context "StorageMessages"
 * with the Japanese source as key, so rewording a source text detaches its existing translations.
 */
#include "db/storage_messages.h"

#include <QCoreApplication>

namespace StorageMessages {

QString newerFileOpenedReadOnly() {
    return QCoreApplication::translate("StorageMessages",
                                       "このデータベースは新しいバージョンで作成されています。"
                                       "変更しないよう読み取り専用で開きました。");
}

QString unwritablePlaceOpenedReadOnly() {
    return QCoreApplication::translate("StorageMessages",
                                       "データベースのフォルダまたはファイルに書き込めないため、"
                                       "読み取り専用で開きました。");
}

QString openFailed() {
    return QCoreApplication::translate(
        "StorageMessages", "データベースを開けませんでした。ファイルはそのまま残しています。");
}

QString writeRefusedReadOnly() {
    return QCoreApplication::translate("StorageMessages",
                                       "データベースが読み取り専用のため、保存できませんでした。");
}

QString groupRolledBack() {
    return QCoreApplication::translate("StorageMessages",
                                       "保存できませんでした。変更は取り消されました。");
}

namespace {

// `writes` tells whether saving or loading was held up, as the user needs to know if a change was
// lost.
QString busy(bool writes) {
    return writes ? QCoreApplication::translate(
                        "StorageMessages",
                        "データベースが他のプログラムで使用中のため、保存できませんでした。")
                  : QCoreApplication::translate(
                        "StorageMessages",
                        "データベースが他のプログラムで使用中のため、読み込めませんでした。");
}

QString failed(bool writes) {
    return writes
               ? QCoreApplication::translate("StorageMessages", "保存できませんでした。")
               : QCoreApplication::translate("StorageMessages", "データを読み込めませんでした。");
}

} // namespace

// `writes` says what the failed operation was doing; it has no effect when the error brings its
// own message.
QString forFailure(const StorageError& error, bool writes) {
    if (!error.userMessage().isEmpty())
        return error.userMessage();
    switch (error.cause()) {
    case StorageError::Cause::ReadOnly:
        // The read-only text speaks of saving, so a failed read gets the general loading message
        // instead.
        return writes ? writeRefusedReadOnly() : failed(false);
    case StorageError::Cause::Busy:
        return busy(writes);
    case StorageError::Cause::Other:
        break;
    }
    return failed(writes);
}

// An empty result means that nothing more exact than a general failure is known, which leaves the
// wording to the caller. A Busy error without a message of its own gives the busy text for saving.
QString forGroupFailure(const StorageError& error) {
    if (error.userMessage().isEmpty() && error.cause() == StorageError::Cause::Other)
        return {};
    return forFailure(error, true);
}

// These texts have no closing full stop, unlike the sentences above, so they can stand inside a
// longer message. The error's own user message is not looked at.
QString reasonOf(const StorageError& error) {
    if (error.cause() == StorageError::Cause::Busy)
        return QCoreApplication::translate("StorageMessages",
                                           "データベースが他のプログラムで使用中です");
    if (error.cause() == StorageError::Cause::ReadOnly)
        return QCoreApplication::translate("StorageMessages", "データベースに書き込めません");
    // SQLite's primary result codes (sqlite3.h); its own texts are English and technical.
    switch (error.sqliteCode()) {
    // No SQLite code was recorded, so this goes to the unknown cause at the end.
    case 0:
        break;
    case 7: // SQLITE_NOMEM
        return QCoreApplication::translate("StorageMessages", "メモリが足りません");
    case 10: // SQLITE_IOERR
        return QCoreApplication::translate("StorageMessages",
                                           "データベースのファイルを読み書きできません");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QCoreApplication::translate("StorageMessages",
                                           "データベースのファイルが壊れています");
    case 13: // SQLITE_FULL
        return QCoreApplication::translate("StorageMessages", "ディスクの空き容量が足りません");
    case 14: // SQLITE_CANTOPEN
        return QCoreApplication::translate("StorageMessages", "データベースのファイルを開けません");
    case 19: // SQLITE_CONSTRAINT
        return QCoreApplication::translate("StorageMessages",
                                           "データベースの決まりに合わないデータです");
    // The number is filled in after translation, so a translated text has to keep %1: code 1 shows
    // as "コード 1".
    default:
        return QCoreApplication::translate("StorageMessages", "データベースのエラー（コード %1）")
            .arg(error.sqliteCode());
    }
    return QCoreApplication::translate("StorageMessages", "原因不明のエラー");
}

} // namespace StorageMessages
