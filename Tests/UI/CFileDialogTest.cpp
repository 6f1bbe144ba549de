#include "UI/CFileDialog.h"

#include "Core/CError.h"
#include "Platform/CSysWindow.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(CFileDialogTest, ClassCarriesThePrefixAndARepeatedRegistrationCountsAsDone)
{
    CError* error = CFileDialog::instance().init("Zynthar Brisal BSQ vst ");
    EXPECT_EQ(error, nullptr);
    delete error;
    EXPECT_EQ(CFileDialog::instance().getClassName(), CString("Zynthar Brisal BSQ vst FileDialog"));
    uint32_t code = 0;
    void* window = CSysWindow::createHidden(CFileDialog::instance().getClassName().wchars(), code);
    EXPECT_NE(window, nullptr) << code;
    if (window)
        CSysWindow::destroy(window);
    error = CFileDialog::instance().init("Zynthar Brisal BSQ vst ");
    EXPECT_EQ(error, nullptr);
    delete error;
}

} // namespace
} // namespace zyn
