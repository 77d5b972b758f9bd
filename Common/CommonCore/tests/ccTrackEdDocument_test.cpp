// Tests of the track-editor documents and their validity rules.
#include "Common/CommonCore/ccTrackEdDocument.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace ccTrackEdDocument_test
{
using namespace CommonCore;

namespace
{
    apiObjectHandle handle(uintptr_t value) { return reinterpret_cast<apiObjectHandle>(value); }
}

TEST(ccTrackEdDocument, ValidWithADocumentHandle)
{
    ccTrackEdDocument empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(static_cast<const ccTrackEdDocument&>(empty).IsValid());
    EXPECT_EQ(empty.GetPlayerHandle(), nullptr);
    EXPECT_EQ(empty.GetDocumentHandle(), nullptr);

    ccTrackEdDocument document(handle(0x10));
    EXPECT_TRUE(document.IsValid());
    EXPECT_TRUE(static_cast<const ccTrackEdDocument&>(document).IsValid());
    EXPECT_EQ(document.GetPlayerHandle(), nullptr);

    ccTrackEdDocument withPlayer(handle(0x10), handle(0x20));
    EXPECT_EQ(withPlayer.GetDocumentHandle(), handle(0x10));
    EXPECT_EQ(withPlayer.GetPlayerHandle(), handle(0x20));

    empty.GetDocumentHandleRef() = handle(0x30);
    empty.GetPlayerHandleRef() = handle(0x40);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetPlayerHandle(), handle(0x40));
    empty.SetDocumentHandle(nullptr);
    empty.SetPlayerHandle(handle(0x50));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetPlayerHandle(), handle(0x50));
}

TEST(ccTrackEdDocument, CutSceneDocumentNeedsADatabaseAndAPlayer)
{
    ccTrackEdCutSceneEditorDocument empty;
    EXPECT_EQ(empty.GetDatabaseId(), 0u);
    EXPECT_EQ(empty.GetResourceContextId(), 0u);
    EXPECT_EQ(empty.GetDialogHandle(), nullptr);
    EXPECT_FALSE(empty.IsValid());

    ccTrackEdCutSceneEditorDocument document(42);
    EXPECT_EQ(document.GetDatabaseId(), 42u);
    EXPECT_FALSE(document.IsValid()) << "a database id without a player";
    // Through the base class the overriding rule applies too.
    ccTrackEdDocument& base = document;
    EXPECT_FALSE(base.IsValid());

    document.SetPlayerHandle(handle(0x70));
    EXPECT_TRUE(document.IsValid());
    EXPECT_TRUE(base.IsValid());
    document.SetDatabaseId(0);
    EXPECT_FALSE(document.IsValid());

    document.SetDatabaseId(7);
    document.SetResourceContextId(9);
    document.SetDialogHandle(handle(0x80));
    EXPECT_EQ(document.GetResourceContextId(), 9u);
    EXPECT_EQ(document.GetDialogHandle(), handle(0x80));

    // The read-only form is not overridden: it keeps the base rule (a document handle is set).
    const ccTrackEdCutSceneEditorDocument& readOnly = document;
    EXPECT_FALSE(readOnly.IsValid());
    document.SetDocumentHandle(handle(0x90));
    EXPECT_TRUE(readOnly.IsValid());
}
} // namespace ccTrackEdDocument_test
