#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>

namespace qvsearch::host {

// A one-line progress bar redrawn in place ("\r") on a terminal:
//   Collections  [##############----------------]  47%  2,350 / 5,000
// Draws only when its stream is a terminal, and only when the shown value changes, so calling
// Update often is cheap. The stream is borrowed.
class ProgressBar {
public:
    explicit ProgressBar(FILE* stream);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Enabled() const { return mEnabled; }
    void Update(const QString& stage, int64_t done, int64_t total);
    // Ends the current line, if a bar is shown.
    void Finish();

private:
    FILE* const mStream;
    const bool mEnabled;
    QString mStage;
    int mShownPermille = -1;
    bool mLineOpen = false;
};

}  // namespace qvsearch::host
