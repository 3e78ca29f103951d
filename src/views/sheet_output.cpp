#include "views/sheet_output.h"

#include "app/app_settings.h"
#include "app/snack_bar_host.h"
#include "print/sheet_painter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

SheetOutput::SheetOutput(Bar snackBar, Source source, Name name, QObject* parent)
    : QObject(parent)
    , m_snackBar(std::move(snackBar))
    , m_source(std::move(source))
    , m_name(std::move(name)) {}

namespace {
const QString typeKey = QStringLiteral("paper/type");
const QString fitKey = QStringLiteral("paper/fitEachSong");
} // namespace

void SheetOutput::setSet(Source set, Name setName, bool isShown) {
    m_set = std::move(set);
    m_setName = std::move(setName);
    m_setIsShown = isShown;
    emit setChanged();
}

int SheetOutput::paperType() const {
    const int type = QSettings().value(typeKey, int(PaperType::Normal)).toInt();
    return std::clamp(type, int(PaperType::Small), int(PaperType::Large));
}

void SheetOutput::setPaperType(int type) {
    type = std::clamp(type, int(PaperType::Small), int(PaperType::Large));
    if (type == paperType())
        return;
    QSettings().setValue(typeKey, type);
    emit paperChanged();
}

bool SheetOutput::fitEachSong() const {
    return QSettings().value(fitKey, false).toBool();
}

void SheetOutput::setFitEachSong(bool fit) {
    if (fit == fitEachSong())
        return;
    QSettings().setValue(fitKey, fit);
    emit paperChanged();
}

QUrl SheetOutput::suggestedFile(int what) const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = what != Shown && m_setName ? m_setName() : m_name();
    if (what == Songbook)
        name += tr(" ソングブック", "file name suffix");
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return QUrl::fromLocalFile(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

bool SheetOutput::exists(const QUrl& file) const {
    return file.isLocalFile() && QFileInfo::exists(file.toLocalFile());
}

void SheetOutput::savePdf(const QUrl& file, int what) {
    if (!file.isLocalFile()) {
        m_snackBar().showError(tr("PDF はこのコンピューターの中にしか保存できません"));
        return;
    }
    saveTo(file.toLocalFile(), what);
}

void SheetOutput::print(int what) {
    printDocument(what);
}

// Reads the document; a failed read, or an output gone meanwhile, gives nothing. A failed read is
// said at the window's bottom.
QCoro::Task<std::optional<SheetDocument>> SheetOutput::read(int what) {
    QPointer<SheetOutput> self(this);
    std::optional<SheetDocument> document;
    // Without a set, what is shown is all there is.
    const Source& source = what != Shown && m_set ? m_set : m_source;
    try {
        auto pending = source();
        document = co_await pending;
    } catch (...) {
        if (self)
            m_snackBar().showError(tr("曲を読み込めませんでした"));
        co_return std::nullopt;
    }
    if (!self || !document)
        co_return std::nullopt;
    document->spelling = ChordSpelling(m_spelling);
    appSettings().applyToPaper(*document);
    if (what == Songbook)
        document = document->asSongbook();
    document->type = PaperType(paperType());
    document->fitEachSong = fitEachSong();
    co_return document;
}

QCoro::Task<> SheetOutput::saveTo(QString path, int what) {
    auto pending = read(what);
    // The read resumes this at once, with no event in between: a document means this is alive.
    const std::optional<SheetDocument> loaded = co_await pending;
    if (!loaded)
        co_return;
    const SheetDocument& document = *loaded;
    const QString failure = SheetPainter::writePdf(document, path, SheetPainter::defaultPageSize());
    if (!failure.isEmpty()) {
        m_snackBar().showError(failure);
        co_return;
    }
    m_snackBar().show(tr("PDF に保存しました: %1").arg(QFileInfo(path).fileName()));
    emit saved(path);
}

QCoro::Task<> SheetOutput::printDocument(int what) {
    auto pending = read(what);
    // The read resumes this at once, with no event in between: a document means this is alive.
    const std::optional<SheetDocument> loaded = co_await pending;
    if (!loaded)
        co_return;
    const SheetDocument& document = *loaded;
    // Qt's print dialog is a widget: it needs the program to run as a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_snackBar().showError(tr("印刷ダイアログを開けません"));
        co_return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(SheetPainter::defaultPageSize());
    printer.setDocName(what != Shown && m_setName ? m_setName() : m_name());
    // The dialog runs its own event loop: the screen may be gone when it returns.
    QPointer<SheetOutput> self(this);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(tr("印刷"));
    if (dialog.exec() != QDialog::Accepted || !self)
        co_return;
    const QString failure = SheetPainter::print(document, printer);
    if (!failure.isEmpty()) {
        m_snackBar().showError(failure);
        co_return;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_snackBar().show(
            tr("PDF に保存しました: %1").arg(QFileInfo(printer.outputFileName()).fileName()));
    }
    emit printed();
}
