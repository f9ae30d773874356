#pragma once

#include <cstdio>

#include "host/model/HostUi.h"

namespace qvsearch::host {

// The user interface of the command line: messages go to a console stream (standard error unless
// given), one "title: text" line each. The stream is borrowed and must outlive this object.
class ConsoleUi : public HostUi {
public:
    explicit ConsoleUi(FILE* stream = stderr) : mStream(stream) {}
    void ShowMessage(const QString& text, const QString& title, MessageIconEnum icon) override;

private:
    FILE* const mStream;
};

}  // namespace qvsearch::host
