/*
 * Fills the test database with generated demo collections and opens notebooks on it with a window
 * user interface. OpenDemoNotebook fills the data once and then delegates to OpenAgain, which a
 * test may call again for further notebooks on the same data.
 */
#include "support/DemoNotebookTest.h"

#include "host/demo/DemoNotebookGenerator.h"

namespace qvsearch::test {

std::unique_ptr<host::Notebook> DemoNotebookTest::OpenDemoNotebook(int32_t collections,
                                                                   int pageSize) {
    host::DemoNotebookGenerator::Fill(Db(), collections, 20190107);
    return OpenAgain(pageSize);
}

std::unique_ptr<host::Notebook> DemoNotebookTest::OpenAgain(int pageSize,
                                                            std::shared_ptr<host::WindowUi> ui,
                                                            const QString& session) const {
    host::Notebook::Options options;
    // A caller's ui is moved in; without one, each notebook gets its own parentless WindowUi of
    // pageSize.
    options.ui = ui ? std::move(ui) : std::make_shared<host::WindowUi>(nullptr, pageSize);
    options.sessionName = session;
    return host::Notebook::Open(Settings(), options);
}

}  // namespace qvsearch::test
