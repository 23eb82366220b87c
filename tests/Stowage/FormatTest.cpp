// What the base of a file format answers for a format that keeps its behaviour.

#include "Stowage/Format.h"

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

namespace
{

// Overrides only what a format must; every other answer is the base's.
class PlainFormat final : public Stowage::Format
{
public:
    // The flag goes straight to the base, and the test reads it back through IsInternalFormat().
    explicit PlainFormat(bool internal) : Format(internal) {}

    // Both factories give a null pointer, which is enough here: the test asks only for answers
    // that this class leaves to the base.
    boost::shared_ptr<Stowage::Exporter> CreateExporter(boost::shared_ptr<Stowage::OutputStream>,
                                                        std::uint32_t, void*) override
    {
        return {};
    }

    boost::shared_ptr<Stowage::Importer> CreateImporter(boost::shared_ptr<Stowage::InputStream>,
                                                        std::uint32_t, void*) override
    {
        return {};
    }

    bool CheckContent(boost::shared_ptr<Stowage::InputStream>) override { return false; }

    bool IsFormatFlagA() override { return false; }

    bool IsFormatFlagB() override { return false; }

    bool IsFormatFlagC() override { return false; }

    bool AcceptsDataObject(boost::shared_ptr<Stowage::IDataObject>) override { return false; }

    bool IsFormatFlagD() override { return false; }

    bool IsFormatFlagE() override { return false; }

    std::wstring GetFormatNameA() override { return {}; }

    std::wstring GetFormatNameB() override { return {}; }

    std::wstring GetFilterText() override { return {}; }

    std::wstring GetFormatNameC() override { return {}; }

    std::wstring GetFormatNameD() override { return {}; }
};

// Runs with both values of the constructor's flag, so that IsInternalFormat() is seen to follow it
// while the other answers stay the same.
TEST(Format, BaseAnswersOfAFormatThatKeepsThem)
{
    for (bool internal : {false, true})
    {
        SCOPED_TRACE(internal ? "internal" : "not internal");
        PlainFormat format(internal);
        EXPECT_EQ(format.IsInternalFormat(), internal);
        // A null argument will do, since the base's answer is expected to be no without any object
        // to look at.
        EXPECT_FALSE(format.CanExportPartially(nullptr));
        EXPECT_FALSE(format.IsBinary());
        EXPECT_FALSE(format.IsNative());
        EXPECT_TRUE(format.ExporterSavesContent());
        // Starts as true, so that the false expected below can only come from the call writing to
        // its second argument.
        bool checkAlways = true;
        EXPECT_FALSE(format.AlwaysCheckContentForExtension(L"nex", checkAlways));
        EXPECT_FALSE(checkAlways);
        EXPECT_EQ(format.GetFilterName(), L"");
        EXPECT_TRUE(format.GetSupportedExtensions().empty());
    }
}

} // namespace
