/*
 * Drives the host's DDE service through its C entry points. SetUp initializes an instance with the
 * listen callback, and each test opens conversations on a service and topic, then executes
 * bracketed commands and checks the result codes. TearDown makes "Excel" available again and
 * uninitializes the instance. Callbacks land in the file-wide heard vector, while the command log
 * and last error are read back through their own calls, so the order of calls within a test
 * matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svc/mdlsvc.h"

namespace {

struct Heard {
    int type;
    long conversation;
};
// Filled by listen and emptied by SetUp, so a test expecting exactly one callback sees only its
// own.
std::vector<Heard> heard;

// The callback handed to mdlhost_ddeInitialize; it records only the type and conversation, ignores
// the data and answers 0.
long listen(int type, long conversation, const void *, size_t)
{
    heard.push_back({type, conversation});
    return 0;
}

class ConversationTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        heard.clear();
        instance_ = mdlhost_ddeInitialize(listen);
        ASSERT_GT(instance_, 0);
    }
    void TearDown() override
    {
        // One test marks Excel unavailable; restoring it here keeps later tests' connects from
        // returning 0.
        mdlhost_ddeSetServiceAvailable("Excel", 1);
        mdlhost_ddeUninitialize(instance_);
    }
    long instance_ = 0;
};

TEST_F(ConversationTest, ConnectsToTheSpreadsheetOnItsSystemTopicOnly)
{
    // Service names match regardless of case ("EXCEL"), and so does the topic ("System"); any
    // other topic or service, or a null one, yields no conversation.
    struct Case {
        const char *service, *topic;
        bool connects;
    } cases[] = {
        {"Excel", "system", true}, {"EXCEL", "System", true}, {"Excel", "Book1.xlsx", false},
        {"Word", "system", false}, {nullptr, "system", false}, {"Excel", nullptr, false},
    };
    for (const Case &c : cases) {
        long conv = mdlhost_ddeConnect(instance_, c.service, c.topic);
        EXPECT_EQ(conv > 0, c.connects) << (c.service ? c.service : "null") << " " << (c.topic ? c.topic : "null");
        if (conv > 0) {
            EXPECT_EQ(mdlhost_ddeDisconnect(conv), MDLHOST_DDE_OK);
        }
    }
    EXPECT_EQ(mdlhost_ddeConnect(instance_ + 1000, "Excel", "system"), 0);
    // A spreadsheet that is not running takes no conversation.
    ASSERT_EQ(mdlhost_ddeSetServiceAvailable("Excel", 0), 0);
    EXPECT_EQ(mdlhost_ddeConnect(instance_, "Excel", "system"), 0);
    // Only a known service can be marked; "Word" gives -1.
    EXPECT_EQ(mdlhost_ddeSetServiceAvailable("Word", 0), -1);
}

TEST_F(ConversationTest, StaleAndEndedConversationsAreRefused)
{
    long conv = mdlhost_ddeConnect(instance_, "Excel", "system");
    ASSERT_GT(conv, 0);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[NEW()]", 5000), MDLHOST_DDE_OK);
    EXPECT_STREQ(mdlhost_ddeLastCommand(), "[NEW()]");
    EXPECT_EQ(mdlhost_ddeDisconnect(conv), MDLHOST_DDE_OK);
    // After disconnect the id is dead both for execute and for a second disconnect.
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[NEW()]", 5000), MDLHOST_DDE_NOCONV);
    EXPECT_EQ(mdlhost_ddeDisconnect(conv), MDLHOST_DDE_NOCONV);
    // A new conversation never takes the old id.
    long next = mdlhost_ddeConnect(instance_, "Excel", "system");
    EXPECT_NE(next, conv);
    // A null command, or one longer than MDLHOST_DDE_MAXCOMMAND, is refused as a bad argument.
    EXPECT_EQ(mdlhost_ddeExecute(next, nullptr, 5000), MDLHOST_DDE_BADARG);
    std::string tooLong = "[FORMULA(\"" + std::string(MDLHOST_DDE_MAXCOMMAND, 'x') + "\")]";
    EXPECT_EQ(mdlhost_ddeExecute(next, tooLong.c_str(), 5000), MDLHOST_DDE_BADARG);
    // A command the peer does not process leaves a non-empty last error, and the next success
    // empties it again.
    EXPECT_EQ(mdlhost_ddeExecute(next, "[SAVE()]", 5000), MDLHOST_DDE_NOTPROCESSED);
    EXPECT_STRNE(mdlhost_ddeLastError(), "");
    EXPECT_EQ(mdlhost_ddeExecute(next, "[NEW()]", 5000), MDLHOST_DDE_OK);
    EXPECT_STREQ(mdlhost_ddeLastError(), "");
    // Ending the instance ends its conversations.
    EXPECT_EQ(mdlhost_ddeUninitialize(instance_), MDLHOST_DDE_OK);
    EXPECT_EQ(mdlhost_ddeExecute(next, "[NEW()]", 5000), MDLHOST_DDE_NOCONV);
    EXPECT_EQ(mdlhost_ddeUninitialize(instance_), MDLHOST_DDE_BADARG);
    // A fresh instance lets TearDown uninitialize something live.
    instance_ = mdlhost_ddeInitialize(listen);
}

// Copies the shared log, oldest first, through the count and the by-index accessor.
std::vector<std::string> commandLog()
{
    std::vector<std::string> out;
    for (int i = 0; i < mdlhost_ddeCommandCount(); i++)
        out.push_back(mdlhost_ddeCommand(i));
    return out;
}

TEST_F(ConversationTest, TheLogHoldsEveryCommandThatReachedAConversation)
{
    // The log outlives each test, so it is emptied first.
    mdlhost_ddeClearCommandLog();
    long conv = mdlhost_ddeConnect(instance_, "Excel", "system");
    ASSERT_GT(conv, 0);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[NEW()]", 5000), MDLHOST_DDE_OK);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[SAVE()]", 5000), MDLHOST_DDE_NOTPROCESSED);
    EXPECT_EQ(mdlhost_ddeExecute(conv, nullptr, 5000), MDLHOST_DDE_BADARG);
    EXPECT_EQ(mdlhost_ddeExecute(conv + 1000, "[NEW()]", 5000), MDLHOST_DDE_NOCONV);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[SELECT(\"A1\")]", 5000), MDLHOST_DDE_OK);
    // Refused by the peer counts, as sent; what never reached one does not.
    EXPECT_EQ(commandLog(), (std::vector<std::string>{"[NEW()]", "[SAVE()]", "[SELECT(\"A1\")]"}));
    // Indexes outside 0..count-1, here 3 and -1, return null.
    EXPECT_EQ(mdlhost_ddeCommand(3), nullptr);
    EXPECT_EQ(mdlhost_ddeCommand(-1), nullptr);

    // A long session keeps the newest.
    for (int i = 0; i < MDLHOST_DDE_LOGMAX; i++)
        mdlhost_ddeExecute(conv, "[OPTIONS.VIEW()]", 5000);
    // 3 entries plus LOGMAX more: the count stops at LOGMAX, and index 0 holding
    // "[OPTIONS.VIEW()]" shows the three oldest were dropped.
    ASSERT_EQ(mdlhost_ddeCommandCount(), MDLHOST_DDE_LOGMAX);
    EXPECT_STREQ(mdlhost_ddeCommand(0), "[OPTIONS.VIEW()]");
    mdlhost_ddeClearCommandLog();
    EXPECT_EQ(mdlhost_ddeCommandCount(), 0);
    EXPECT_EQ(mdlhost_ddeDisconnect(conv), MDLHOST_DDE_OK);
}

TEST_F(ConversationTest, QuitEndsTheConversationAndTellsTheClient)
{
    long conv = mdlhost_ddeConnect(instance_, "Excel", "system");
    ASSERT_GT(conv, 0);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[QUIT()]", 5000), MDLHOST_DDE_OK);
    // Quitting reports exactly one DISCONNECT for that conversation through the callback, and the
    // id then takes no more commands.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, MDLHOST_DDE_XTYP_DISCONNECT);
    EXPECT_EQ(heard[0].conversation, conv);
    EXPECT_EQ(mdlhost_ddeExecute(conv, "[NEW()]", 5000), MDLHOST_DDE_NOCONV);
}

TEST_F(ConversationTest, EachConversationHasASpreadsheetOfItsOwn)
{
    long a = mdlhost_ddeConnect(instance_, "Excel", "system");
    long b = mdlhost_ddeConnect(instance_, "Excel", "system");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(mdlhost_ddeExecute(a, "[NEW()]", 5000), MDLHOST_DDE_OK);
    EXPECT_EQ(mdlhost_ddeExecute(a, "[SELECT(\"B2\")]", 5000), MDLHOST_DDE_OK);
    // Selecting works on a only because a made a workbook with [NEW()]; b never did.
    EXPECT_EQ(mdlhost_ddeExecute(b, "[SELECT(\"B2\")]", 5000), MDLHOST_DDE_NOTPROCESSED); // b has no workbook
}

} // namespace
