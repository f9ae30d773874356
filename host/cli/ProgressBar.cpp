/*
 * Draws a single-line bar on a terminal stream by redrawing with a carriage return. The line is
 * ended with a newline when the stage changes, when Finish is called, or when the bar is
 * destroyed.
 */
#include "host/cli/ProgressBar.h"

#include <unistd.h>

#include <QLocale>

namespace qvsearch::host {

namespace {
constexpr int kWidth = 30;
}  // namespace

ProgressBar::ProgressBar(FILE* stream)
    : mStream(stream), mEnabled(stream != nullptr && isatty(fileno(stream)) == 1) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(const QString& stage, int64_t done, int64_t total) {
    if (!mEnabled || total <= 0) return;
    // Progress is in thousandths, capped at 1000. For example, done 2,350 of total 5,000 gives
    // 470, which fills 14 of the 30 cells and shows 47 as the percentage.
    const int permille = static_cast<int>(std::min<int64_t>(1000, done * 1000 / total));
    if (stage == mStage && permille == mShownPermille) return;
    // A new stage ends the previous stage's line, so each finished stage keeps its last bar on
    // screen.
    if (stage != mStage && mLineOpen) Finish();
    mStage = stage;
    mShownPermille = permille;
    const int filled = permille * kWidth / 1000;
    const QLocale locale(QLocale::English);
    const QString line = QStringLiteral("\r  %1 [%2%3] %4%  %5 / %6")
                             .arg(stage.leftJustified(14), QString(filled, QLatin1Char('#')),
                                  QString(kWidth - filled, QLatin1Char('-')))
                             .arg(permille / 10, 3)
                             .arg(locale.toString(static_cast<qlonglong>(done)),
                                  locale.toString(static_cast<qlonglong>(total)));
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), mStream);
    std::fflush(mStream);
    mLineOpen = true;
}

void ProgressBar::Finish() {
    if (!mLineOpen) return;
    std::fputc('\n', mStream);
    std::fflush(mStream);
    mLineOpen = false;
    mShownPermille = -1;
    mStage.clear();
}

}  // namespace qvsearch::host
