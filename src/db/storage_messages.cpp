/*
 * Chooses the text for a storage failure in a fixed order: the error's own message first, then its
 * cause, then whether the job was writing.
 */
#include "db/storage_messages.h"

namespace StorageMessages {

QString newerFileOpenedReadOnly() {
    return QStringLiteral("このデータベースは新しいバージョンで作成されています。"
                          "変更しないよう読み取り専用で開きました。");
}

QString unwritablePlaceOpenedReadOnly() {
    return QStringLiteral("データベースのフォルダまたはファイルに書き込めないため、"
                          "読み取り専用で開きました。");
}

QString openFailed() {
    return QStringLiteral("データベースを開けませんでした。ファイルはそのまま残しています。");
}

QString writeRefusedReadOnly() {
    return QStringLiteral("データベースが読み取り専用のため、保存できませんでした。");
}

QString groupRolledBack() {
    return QStringLiteral("保存できませんでした。変更は取り消されました。");
}

namespace {

QString busy(bool writes) {
    return writes ? QStringLiteral(
                        "データベースが他のプログラムで使用中のため、保存できませんでした。")
                  : QStringLiteral(
                        "データベースが他のプログラムで使用中のため、読み込めませんでした。");
}

QString failed(bool writes) {
    return writes ? QStringLiteral("保存できませんでした。")
                  : QStringLiteral("データを読み込めませんでした。");
}

} // namespace

QString forFailure(const StorageError& error, bool writes) {
    if (!error.userMessage().isEmpty())
        return error.userMessage();
    switch (error.cause()) {
    case StorageError::Cause::ReadOnly:
        // The refusal text speaks of saving, so a read that fails for this cause gets the general
        // loading text.
        return writes ? writeRefusedReadOnly() : failed(false);
    case StorageError::Cause::Busy:
        return busy(writes);
    case StorageError::Cause::Other:
        break;
    }
    return failed(writes);
}

QString forGroupFailure(const StorageError& error) {
    // Empty means the cause adds nothing to the general text. A Busy failure without a message of
    // its own goes on to busy(true), since a group counts as writing.
    if (error.userMessage().isEmpty() && error.cause() == StorageError::Cause::Other)
        return {};
    return forFailure(error, true);
}

} // namespace StorageMessages
