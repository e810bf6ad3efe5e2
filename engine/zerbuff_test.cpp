/*
 * Exercises the group reader and zerget_str through real files. The fixture writes bytes to a
 * file, opens it in binary mode and reads it with zerget_buff, which restarts its source at the
 * file's position on each call; each outcome is kept as a Gruppe. alle_fra_kilde instead drives
 * zerget_gruppe over one file-scope Gruppekilde, either read in blocks or, after gruppekilde_apne,
 * in windows. Most tests read two files, or one file two ways, and compare the groups field by
 * field. The last test shortens the file while it is being read.
 */
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine_testing.h"

namespace {

// One call's outcome. result is the reader's return value: 0 when another group line follows, 1 at
// the end of the file (with the last group or none), and -2 for a refused group.
struct Gruppe {
    int result;
    std::string text;
    int32_t startLine;
    long groupPos;
    long nextPos;
};

// Puts a CR before every LF and leaves any other CR as it stands, so "a\nb" becomes "a\r\nb" and
// the copy keeps the same line count.
std::string crlf(const std::string &lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Reads one file per test through zerget_buff, with fp_ and lines_ carried from one next() call to
// the next.
class ZerbuffTest : public zeratest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Runs before any reading, so the Bmw message counts a test checks come from that test's
        // own calls.
        bmwinit();
    }
    void TearDown() override
    {
        // all() closes fp_ itself and sets it to null, so the file is closed here only when a test
        // used open() alone.
        if (fp_ != nullptr)
            fclose(fp_);
        EngineTest::TearDown();
    }

    // The buffer is filled with 'x' so that text the reader fails to end with a NUL would show as
    // trailing x's. lines_ goes back to 0, so the first line of the file counts as 1.
    void open(const std::string &bytes, size_t capacity = ZERA_GROUP_BUFFER)
    {
        std::string p = writeFile("t.zer", bytes);
        fp_ = fopen(p.c_str(), "rb");
        ASSERT_NE(fp_, nullptr);
        buffer_.assign(capacity, 'x');
        lines_ = 0;
    }

    Gruppe next(int16_t comments = 0)
    {
        Gruppe g{};
        // Starts at -1, so a call that never sets nextPos fails the ftell check below.
        long next = -1;
        // comments is passed by address as the comment switch: 0 keeps lines whole, 1 cuts
        // comments, 2 cuts them but keeps the symbology keys.
        g.result = zerget_buff(buffer_.data(), buffer_.size(), &lines_, &g.startLine, &next, &g.groupPos, fp_,
                               &comments);
        g.nextPos = next;
        // Copies up to the first NUL, which is where the reader ends the group's text.
        g.text = buffer_.data();
        // zerget_buff seeks the FILE to nextPos before it returns, so the next call starts at the
        // next group.
        EXPECT_EQ(ftell(fp_), next) << "the file must stand at the next group";
        return g;
    }

    // All groups of a file, up to the end-of-file result.
    std::vector<Gruppe> all(const std::string &bytes, int16_t comments = 0, size_t capacity = ZERA_GROUP_BUFFER)
    {
        open(bytes, capacity);
        std::vector<Gruppe> out;
        // The guard stops a reader that never returns 1. Since the loop ends at the first 1, a
        // group that ends the file is the last entry and no empty end call is added.
        for (int guard = 0; guard < 100; guard++) {
            out.push_back(next(comments));
            if (out.back().result == 1)
                break;
        }
        fclose(fp_);
        fp_ = nullptr;
        return out;
    }

    // The text of the one group of a file made of ".PUNKT 1:", the given
    // lines and ".SLUTT".
    std::string group(const std::string &lines, int16_t comments)
    {
        // A file with two groups gives two entries: the .PUNKT group with result 0, then .SLUTT
        // with result 1 because the file ends there.
        auto g = all(".PUNKT 1:\n" + lines + ".SLUTT\n", comments);
        EXPECT_EQ(g.size(), 2u);
        EXPECT_EQ(g[0].result, 0);
        EXPECT_EQ(g[1].text, ".SLUTT\n");
        return g[0].text;
    }

    // The file lf and its copy with other line ends give the same groups
    // from the same lines.
    void sammeGrupper(const std::string &lf, const std::string &annen, int16_t comments)
    {
        // Positions are not compared, because other line ends move every byte offset. Only result,
        // text and start line must match.
        auto a = all(lf, comments);
        auto b = all(annen, comments);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(b[i].result, a[i].result) << i;
            EXPECT_EQ(b[i].text, a[i].text) << i;
            EXPECT_EQ(b[i].startLine, a[i].startLine) << i;
        }
    }

    // Left open between next() calls within a test.
    FILE *fp_ = nullptr;
    std::vector<char> buffer_;
    int32_t lines_ = 0;
};

const std::string kFil = ".HODE\n"
                         "..TEGNSETT ISO8859-10\n"
                         "..ENHET 1\n"
                         ".PUNKT 12:\n"
                         "..OBJTYPE Fastmerke\n"
                         "..N\xD8\n"
                         "100 200\n"
                         ".KURVE 13:\n"
                         "..N\xD8\n"
                         "1 2\n"
                         "3 4\n"
                         ".SLUTT\n";

TEST_F(ZerbuffTest, SplitsAFileIntoGroupsWithLinesAndPositions)
{
    open(kFil);
    std::vector<Gruppe> g;
    // Five calls on a file of four groups: the fifth call checks what a call made after the end
    // returns.
    for (int i = 0; i < 5; i++)
        g.push_back(next());
    EXPECT_EQ(g[0].result, 0);
    EXPECT_EQ(g[0].text, ".HODE\n..TEGNSETT ISO8859-10\n..ENHET 1\n");
    EXPECT_EQ(g[0].startLine, 1);
    EXPECT_EQ(g[0].groupPos, 0);

    // Byte offsets of the group lines, found in the file text and checked against groupPos and
    // nextPos.
    long punkt = (long)kFil.find(".PUNKT");
    long kurve = (long)kFil.find(".KURVE");
    long slutt = (long)kFil.find(".SLUTT");
    EXPECT_EQ(g[1].result, 0);
    EXPECT_EQ(g[1].text, ".PUNKT 12:\n..OBJTYPE Fastmerke\n..N\xD8\n100 200\n");
    EXPECT_EQ(g[1].startLine, 4);
    EXPECT_EQ(g[1].groupPos, punkt);
    EXPECT_EQ(g[1].nextPos, kurve);

    EXPECT_EQ(g[2].startLine, 8);
    EXPECT_EQ(g[2].groupPos, kurve);
    EXPECT_EQ(g[2].nextPos, slutt);

    EXPECT_EQ(g[3].result, 1);
    EXPECT_EQ(g[3].text, ".SLUTT\n");
    EXPECT_EQ(g[3].startLine, 12);
    // .SLUTT ends the file, so its call returns 1 and nextPos is the file's length.
    EXPECT_EQ(g[3].nextPos, (long)kFil.size());

    // A call at the end finds no group and returns 1 with empty text. The line count stays at 12
    // and nothing is reported.
    EXPECT_EQ(g[4].result, 1);
    EXPECT_EQ(g[4].text, "");
    EXPECT_EQ(lines_, 12);
    EXPECT_EQ(Bmw.msgCount, 0);
}

TEST_F(ZerbuffTest, CrlfFileGivesTheSameGroupsAsItsLfCopy)
{
    // Only switches 0 and 1 are tried here. kFil has no '!', so switch 1 tests the comment scan,
    // not the cutting.
    for (int16_t comments : {0, 1})
        sammeGrupper(kFil, crlf(kFil), comments);
}

// Lines of every length from 0 to 80, so that lines run over and end at
// every place of the blocks of lines taken at once.
TEST_F(ZerbuffTest, CrlfLinesOfEveryLengthGiveTheLfCopysGroups)
{
    std::string fil = ".HODE\n..TEGNSETT ISO8859-10\n";
    // The step 1 + gruppe % 7 runs from 1 to 7, so the 40 groups use different sets of line
    // lengths. With group 40 the step is 6: n = 0, 6, ..., 78, which gives key lines of 4 to 82
    // bytes with their LF.
    for (int gruppe = 1; gruppe <= 40; gruppe++) {
        fil += ".KURVE " + std::to_string(gruppe) + ":\n..LTEMA 1000\n";
        for (int n = 0; n <= 80; n += 1 + gruppe % 7)
            fil += "..X" + std::string((size_t)n, (char)('a' + n % 26)) + "\n";
    }
    fil += ".SLUTT\n";
    for (int16_t comments : {0, 1, 2})
        sammeGrupper(fil, crlf(fil), comments);
}

// A file whose lines end in a CR alone, or in CR CR LF, is read as its LF
// copy: the same groups from the same lines.
TEST_F(ZerbuffTest, LoneCrFileGivesTheSameGroupsAsItsLfCopy)
{
    // Every LF of kFil is replaced by a lone CR, then by CR CR LF. Each copy is read with all
    // three comment switches.
    for (const char *slutt : {"\r", "\r\r\n"}) {
        std::string fil;
        for (char c : kFil)
            fil += c == '\n' ? std::string(slutt) : std::string(1, c);
        for (int16_t comments : {0, 1, 2}) {
            SCOPED_TRACE(std::string(slutt == std::string("\r") ? "CR" : "CR CR LF") + " comments " +
                         std::to_string(comments));
            sammeGrupper(kFil, fil, comments);
        }
    }
}

// A byte-order mark where the file starts is no part of its first line; one
// further on is.
TEST_F(ZerbuffTest, ByteOrderMarkWhereTheFileStartsIsDropped)
{
    auto g = all("\xEF\xBB\xBF.HODE\n..A\n.PUNKT 1:\n\xEF\xBB\xBF..B\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].result, 0);
    EXPECT_EQ(g[0].text, ".HODE\n..A\n");
    EXPECT_EQ(g[0].startLine, 1);
    EXPECT_EQ(g[0].groupPos, 3);
    EXPECT_EQ(g[1].text, ".PUNKT 1:\n\xEF\xBB\xBF..B\n");
    EXPECT_EQ(g[1].startLine, 3);

    // A file made only of the mark leaves no line to read: one call returns 1 with empty text.
    auto bare = all("\xEF\xBB\xBF");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].result, 1);
    EXPECT_EQ(bare[0].text, "");
}

TEST_F(ZerbuffTest, LinesBeforeTheFirstGroupAreSkippedButCounted)
{
    std::string junk(700, 'z'); // a long line counts once
    auto g = all("\xEF\xBB\xBF\n\n" + junk + "\n..TEGNSETT X\n.HODE\n..A\n");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].result, 1);
    EXPECT_EQ(g[0].text, ".HODE\n..A\n");
    EXPECT_EQ(g[0].startLine, 5);

    // A file of empty lines only has no group line, so it gives result 1 and empty text.
    auto none = all("\n\n");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].result, 1);
    EXPECT_EQ(none[0].text, "");
}

TEST_F(ZerbuffTest, LongLinesAreJoinedFromPiecesAndCountedOnce)
{
    // Lengths around the piece size, with the line end split from its line.
    for (size_t len : {510u, 511u, 512u, 600u, 1022u, 1500u}) {
        std::string lang(len, 'a');
        // With the first two bytes set to '.', a piece that starts the line begins with "..", and
        // a piece that starts inside it with a '.' must still not be taken as a new group line.
        lang[0] = '.'; // a piece starting with '.' inside a line is no group line
        lang[1] = '.';
        // A '.' every 511 bytes puts one where a later piece may start.
        for (size_t i = 511; i < len; i += 511)
            lang[i] = '.';
        auto g = all(".PUNKT 1:\n" + lang + "\n1 2\n.SLUTT\n");
        ASSERT_EQ(g.size(), 2u) << len;
        EXPECT_EQ(g[0].text, ".PUNKT 1:\n" + lang + "\n1 2\n") << len;
        EXPECT_EQ(g[1].startLine, 4) << len;
    }
}

TEST_F(ZerbuffTest, CommentSwitchCutsAtTheFirstUnquotedBang)
{
    std::string lang(600, 'b');
    // The '!' at 99 lies in the first piece of a 600-byte line, so every later piece must be
    // dropped. The '!' at 520 in sent lies in a later piece.
    lang[99] = '!';
    std::string sent(600, 'c');
    sent[520] = '!';
    // A 510-byte line followed by CR LF: les_linje reads on when a CR has fewer than 3 bytes
    // behind it, so the LF that arrives in the next block still belongs to this line end.
    std::string crSkjot(510, 'd'); // its CR ends the first piece, its LF starts the next
    const struct {
        const char *name;
        std::string lines;
        int16_t comments;
        std::string expected;
    } cases[] = {
        {"trailing comment", "..OBJTYPE Veg ! merknad\n", 1, "..OBJTYPE Veg \n"},
        {"whole-line comment vanishes", "! merknad\n1 2\n", 1, "1 2\n"},
        {"indented comment keeps its blanks", "  ! merknad\n", 1, "  \n"},
        {"bang inside quotes is text", "..PRODUSENT \"Kart og Data!\" ! merknad\n", 1,
         "..PRODUSENT \"Kart og Data!\" \n"},
        {"bang after an unclosed quote", "..STRENG \"Hei! der\n", 1, "..STRENG \"Hei! der\n"},
        {"quotes are per line", "..A \"x\n..B y ! z\n", 1, "..A \"x\n..B y \n"},
        {"tail pieces of a cut line are dropped", lang + "\n", 1, lang.substr(0, 99) + "\n"},
        {"bang in the second piece", sent + "\n", 1, sent.substr(0, 520) + "\n"},
        {"comment switch off keeps everything", "..OBJTYPE Veg ! merknad\n", 0, "..OBJTYPE Veg ! merknad\n"},
        {"bang between apostrophes is text", "..STRENG 'Nei! \"Ja\"' ! merknad\n", 1, "..STRENG 'Nei! \"Ja\"' \n"},
        {"element groups drop comments", "! ..PTEMA 9999\n..PTEMA 1010 ! gammel\n", 2, "..PTEMA 1010 \n"},
        {"but keep the symbology keys", "! ..DST-COLOR 5\n! ..DST-LINE 3\n! ..DST-SYMBOL 7 ! x\n", 2,
         "! ..DST-COLOR 5\n! ..DST-LINE 3\n! ..DST-SYMBOL 7 \n"},
        {"a longer key is a comment", "! ..DST-COLORS 5\n1 2\n", 2, "1 2\n"},
        {"lone CR ends the line", "100\r200\n", 0, "100\n200\n"},
        {"CR CR LF is one line end", "100\r\r\n200\n", 0, "100\n200\n"},
        {"two lone CRs leave an empty line", "100\r\r200\n", 0, "100\n\n200\n"},
        {"CRLF split between pieces", crSkjot + "\r\n", 0, crSkjot + "\n"},
        {"CRLF split, comments on", crSkjot + "\r\n", 1, crSkjot + "\n"},
    };
    // Each case's lines sit in the one group that group() builds, so the expected text starts with
    // ".PUNKT 1:\n".
    for (const auto &c : cases)
        EXPECT_EQ(group(c.lines, c.comments), ".PUNKT 1:\n" + c.expected) << c.name;
}

// A NUL would end the group's text, or as a blank change its numbers: the
// group is refused, registered, and the reading goes on after it.
TEST_F(ZerbuffTest, NulByteRefusesItsGroupAndKeepsPositions)
{
    std::string fil = std::string(".PUNKT 1:\n..OBJTYPE V") + '\0' + "g\n" + '\0' + '\0' + "\n1 2\n.SLUTT\n";
    auto g = all(fil);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].result, -2);
    EXPECT_EQ(g[0].text, "");
    EXPECT_EQ(g[0].nextPos, (long)fil.find(".SLUTT"));
    EXPECT_EQ(g[1].startLine, 5);
    ASSERT_EQ(Bmw.msgCount, 1);
    EXPECT_STREQ(Bmw.msg.rutnam[0], "SG_BUFF");
    EXPECT_EQ(Bmw.msg.number[0], 3);
    EXPECT_EQ(Bmw.msg.line[0], 1);
    // SG_BUFF 3 is reported as BMW_ERROR, not BMW_FATAL, so nothing fatal is recorded.
    EXPECT_EQ(Bmw.lastFatal, 0);
}

TEST_F(ZerbuffTest, GroupTooLargeIsRefusedAndTheNextGroupIsRead)
{
    // 10 bytes of group line plus ten 21-byte lines make 220 bytes, far more than the 64-byte
    // buffer used below.
    std::string stor = ".PUNKT 1:\n";
    for (int i = 0; i < 10; i++)
        stor += "1234567890 123456789\n";
    // Lines: .HODE 1, first big group 2-12, .PUNKT 2 on 13 to 15, second big group 16-26, .SLUTT
    // 27. These are the start lines and message lines checked below.
    std::string fil = ".HODE\n" + stor + ".PUNKT 2:\n..N\xD8\n1 2\n" + stor + ".SLUTT\n";
    auto g = all(fil, 1, 64);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].result, 0);
    EXPECT_EQ(g[1].result, -2);
    EXPECT_EQ(g[1].text, "");
    EXPECT_EQ(g[1].nextPos, (long)fil.find(".PUNKT 2:"));
    EXPECT_EQ(g[2].result, 0);
    // This 19-byte group fits in 64 bytes, so each refusal has left the reader at the next group.
    EXPECT_EQ(g[2].text, ".PUNKT 2:\n..N\xD8\n1 2\n");
    EXPECT_EQ(g[2].startLine, 13);
    EXPECT_EQ(g[3].result, -2);
    EXPECT_EQ(g[4].result, 1);
    EXPECT_EQ(g[4].text, ".SLUTT\n");
    EXPECT_EQ(g[4].startLine, 27);

    ASSERT_EQ(Bmw.msgCount, 2);
    EXPECT_STREQ(Bmw.msg.rutnam[0], "SG_BUFF");
    EXPECT_EQ(Bmw.msg.number[0], 2);
    EXPECT_EQ(Bmw.msg.type[0], BMW_ERROR);
    EXPECT_EQ(Bmw.msg.line[0], 2);
    EXPECT_EQ(Bmw.msg.line[1], 16);
    EXPECT_EQ(Bmw.fatalCount, 0);
}

TEST_F(ZerbuffTest, RefusedLastGroupEndsTheFile)
{
    // The last group does not fit in 1000 bytes and has no line after it. Its call returns -2, not
    // 1, with nextPos at the file's end, so a further call is needed to get 1.
    std::string fil = ".HODE\n.PUNKT 1:\n" + std::string(3000, 'x') + "\n1 2\n";
    auto g = all(fil, 0, 1000);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].result, -2);
    EXPECT_EQ(g[1].nextPos, (long)fil.size());
    EXPECT_EQ(g[2].result, 1);
    EXPECT_EQ(g[2].text, "");
}

TEST_F(ZerbuffTest, GroupBufferHoldsOneCharacterLessThanItsSize)
{
    // Group text of exactly n characters: a group line and lines of 99
    // characters plus newline, topped up by a last line.
    auto lag = [](size_t n) {
        // Builds a group of exactly n bytes. For n = 350: 10 bytes of group line, two 100-byte
        // lines bring it to 210, then 139 '8's and an LF bring it to 350. n must exceed 11 bytes.
        std::string g = ".PUNKT 1:\n";
        while (n - g.size() > 200)
            g += std::string(99, '7') + "\n";
        g += std::string(n - g.size() - 1, '8') + "\n";
        return g;
    };
    // The buffer also needs room for the terminator, so n = ZERA_GROUP_BUFFER - 1 is the largest
    // text that fits. One byte more trips the n >= cap - len test in Utdata::plass.
    std::string passer = lag(ZERA_GROUP_BUFFER - 1);
    auto g = all(passer + ".SLUTT\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].result, 0);
    EXPECT_EQ(g[0].text.size(), (size_t)ZERA_GROUP_BUFFER - 1);

    g = all(lag(ZERA_GROUP_BUFFER) + ".SLUTT\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].result, -2);
    EXPECT_EQ(g[1].text, ".SLUTT\n");
}

TEST_F(ZerbuffTest, LastGroupWithoutSluttIsReturned)
{
    const std::string fil = ".HODE\n.PUNKT 2:\n..N\xD8\n1 2";
    auto g = all(fil);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].result, 1);
    // With the comments kept, the last line comes through as it stands, without an LF.
    EXPECT_EQ(g[1].text, ".PUNKT 2:\n..N\xD8\n1 2");
    EXPECT_EQ(g[1].nextPos, (long)fil.size());
    // With the comment switch every kept line ends in a newline.
    g = all(fil, 1);
    // Under a comment switch, les_linje adds the line end to a last line that has none.
    EXPECT_EQ(g[1].text, ".PUNKT 2:\n..N\xD8\n1 2\n");
}

TEST_F(ZerbuffTest, ReadsAgainFromAnEarlierGroupPosition)
{
    open(kFil);
    Gruppe hode = next();
    Gruppe punkt = next();
    next();
    // Moving the FILE back is enough: each zerget_buff call restarts its source at ftell.
    ASSERT_EQ(fseek(fp_, punkt.groupPos, SEEK_SET), 0);
    Gruppe igjen = next();
    EXPECT_EQ(igjen.text, punkt.text);
    EXPECT_EQ(igjen.nextPos, punkt.nextPos);
    EXPECT_EQ(hode.result, 0);
}

TEST_F(ZerbuffTest, LineCounterStopsAtItsLargestValue)
{
    open(kFil);
    // Counting .HODE reaches INT32_MAX. The two lines after it must not wrap the counter.
    lines_ = INT32_MAX - 1;
    Gruppe g = next();
    EXPECT_EQ(g.result, 0);
    EXPECT_EQ(g.startLine, INT32_MAX);
    EXPECT_EQ(lines_, INT32_MAX);
}

// The driver's way of reading: one Gruppekilde over the whole file.
Gruppekilde kilde;

// kart = true opens the source with gruppekilde_apne, which seeks to 0 and reads a regular file in
// windows. Otherwise gruppekilde_start reads in blocks from wherever fp stands, so the caller
// passes a file that is still at 0. The buffer is static and shared by all calls.
std::vector<Gruppe> alle_fra_kilde(FILE *fp, int16_t comments, bool kart = false)
{
    if (kart)
        gruppekilde_apne(&kilde, fp);
    else
        gruppekilde_start(&kilde, fp, 0);
    static std::vector<char> buffer(ZERA_GROUP_BUFFER);
    int32_t lines = 0;
    std::vector<Gruppe> out;
    for (int guard = 0; guard < 100000; guard++) {
        Gruppe g{};
        long next = -1;
        int16_t c = comments;
        g.result = zerget_gruppe(&kilde, buffer.data(), buffer.size(), &lines, &g.startLine, &next, &g.groupPos, &c);
        g.nextPos = next;
        g.text = buffer.data();
        out.push_back(g);
        if (g.result == 1)
            break;
    }
    // In window mode the source stays as it is, so the caller can jump back with gruppekilde_sett.
    // That caller must call gruppekilde_lukk itself.
    if (!kart)
        gruppekilde_lukk(&kilde);
    return out;
}

// Where the file's block ends must not show: the block boundary is moved
// byte by byte through lines with CR LF, a NUL, quotes and comments.  The
// long first line also arrives in pieces.
TEST_F(ZerbuffTest, GroupsAreTheSameWhereverTheBlockEnds)
{
    // Holds CR LF lines, a quoted '!', a NUL in "1\0 2", a whole-line comment, a symbology key
    // after a quote, and a .SLUTT with no line end. The NUL makes .PUNKT 2 a refused group.
    const std::string vanskelig = std::string(".PUNKT 2:\n..A x\r\n..B \"y!z\" ! k\r\n1") + '\0' +
                                  " 2\n! c\n.KURVE 3:\n..N\xD8\r\n1 2\r\n..C \"" + std::string(20, 'q') +
                                  "\" ! ..DST-COLOR 5\n.SLUTT";
    for (int16_t comments : {0, 1, 2}) {
        SCOPED_TRACE(comments);
        std::vector<Gruppe> forventet;
        for (size_t fyll = 0; fyll < 2 * vanskelig.size() + 40; fyll++) {
            // vanskelig starts at byte 17 + lengde. At fyll 0 it ends 3 bytes before the block's
            // end. The last fyll puts it well past that end, so the end of the first block passes
            // through each of its bytes.
            size_t lengde = ZERA_READ_BLOCK - vanskelig.size() - 20 + fyll;
            std::string fil = ".HODE\n.PUNKT 1:\n" + std::string(lengde, 'a') + "\n" + vanskelig;
            std::string p = writeFile("b.zer", fil);
            FILE *fp = fopen(p.c_str(), "rb");
            ASSERT_NE(fp, nullptr);
            auto g = alle_fra_kilde(fp, comments);
            fclose(fp);
            ASSERT_EQ(g.size(), 5u) << fyll;
            EXPECT_EQ(g[1].text, ".PUNKT 1:\n" + std::string(lengde, 'a') + "\n") << fyll;
            // Offsets in each file are moved back by the length of the 'a' line, so groups read
            // from different files can be compared.
            long skift = (long)lengde;
            for (auto &x : g) {
                x.groupPos -= skift;
                x.nextPos -= skift;
            }
            // The first two groups depend on lengde, so only the groups from .PUNKT 2 on are
            // compared.
            g.erase(g.begin(), g.begin() + 2);
            if (forventet.empty()) {
                forventet = g;
                continue;
            }
            for (size_t i = 0; i < g.size(); i++) {
                EXPECT_EQ(g[i].result, forventet[i].result) << fyll << " " << i;
                EXPECT_EQ(g[i].text, forventet[i].text) << fyll << " " << i;
                EXPECT_EQ(g[i].startLine, forventet[i].startLine) << fyll << " " << i;
                EXPECT_EQ(g[i].groupPos, forventet[i].groupPos) << fyll << " " << i;
                EXPECT_EQ(g[i].nextPos, forventet[i].nextPos) << fyll << " " << i;
            }
        }
        ASSERT_EQ(forventet.size(), 3u);
        EXPECT_EQ(forventet[0].startLine, 4);
        EXPECT_EQ(forventet[1].startLine, 9);
        EXPECT_EQ(forventet[2].text, comments == 0 ? ".SLUTT" : ".SLUTT\n");
    }
}

// A file of several mapped windows reads as one read in blocks, wherever
// a window ends (the groups grow by a byte each, and one line outgrows a
// window), and groups jumped back to read the same again.
TEST_F(ZerbuffTest, AMappedFileReadsAsOneReadInBlocks)
{
    std::string fil = ".HODE\r\n";
    bool lang = false;
    for (int i = 0; fil.size() < 3 * ZERA_MAP_WINDOW + 5000; i++) {
        // Each group mixes CR LF, LF, CR CR LF and a lone CR, and holds a NUL, so the reader must
        // refuse it the same way in both modes.
        fil += ".KURVE " + std::to_string(i) + ":\r\n..A x\r\n..B \"y!z\" ! k\r\n1" + '\0' + " 2\n! c\n..N\xD8\r\r\n";
        fil += "..C \"" + std::string((size_t)(i % 257), 'q') + "\" ! ..DST-COLOR 5\r1 2\r\n";
        if (!lang && fil.size() > 2 * ZERA_MAP_WINDOW) {
            // A single line longer than a window, placed once the file has passed two windows.
            fil += "..L " + std::string(ZERA_MAP_WINDOW + 300, 'l') + " ! m\n";
            lang = true;
        }
    }
    fil += ".SLUTT\n";
    std::string p = writeFile("m.zer", fil);
    for (int16_t comments : {0, 1, 2}) {
        SCOPED_TRACE(comments);
        FILE *fp = fopen(p.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        auto blokk = alle_fra_kilde(fp, comments);
        auto kart = alle_fra_kilde(fp, comments, true);
        ASSERT_EQ(kart.size(), blokk.size());
        ASSERT_GT(blokk.size(), 3 * ZERA_MAP_WINDOW / 300);
        for (size_t i = 0; i < blokk.size(); i++) {
            EXPECT_EQ(kart[i].result, blokk[i].result) << i;
            EXPECT_EQ(kart[i].text, blokk[i].text) << i;
            EXPECT_EQ(kart[i].startLine, blokk[i].startLine) << i;
            EXPECT_EQ(kart[i].groupPos, blokk[i].groupPos) << i;
            EXPECT_EQ(kart[i].nextPos, blokk[i].nextPos) << i;
        }
        static std::vector<char> buffer(ZERA_GROUP_BUFFER);
        // Jumps back over every 997th group on the source that is still in window mode. The
        // counter is set one below the group's start line, as a forward read would leave it. The
        // break stops the unsigned i from wrapping below zero.
        for (size_t i = blokk.size() - 1; i > 0; i -= 997) {
            ASSERT_TRUE(gruppekilde_sett(&kilde, blokk[i].groupPos)) << i;
            int32_t lines = blokk[i].startLine - 1, start = 0;
            long next = 0, pos = 0;
            int16_t c = comments;
            zerget_gruppe(&kilde, buffer.data(), buffer.size(), &lines, &start, &next, &pos, &c);
            EXPECT_EQ(std::string(buffer.data()), blokk[i].text) << i;
            EXPECT_EQ(next, blokk[i].nextPos) << i;
            if (i < 997)
                break;
        }
        gruppekilde_lukk(&kilde);
        fclose(fp);
    }
}

// A file of LF lines only, its plain lines taken 64 bytes at a time, reads
// in windows as in blocks wherever a window ends, up to a file that ends
// in a number without its line end, in a NUL, or in a group of one line.
TEST_F(ZerbuffTest, PlainLinesReadInWindowsAsInBlocksWhereverAWindowEnds)
{
    // File ends: .SLUTT with and without an LF, a number with no line end, a NUL after the last
    // byte, and a group of one line.
    const std::string slutter[] = {".SLUTT\n", ".SLUTT", "..N\xD8\n12 34\n56 7", "..N\xD8\n12 34\n5", "12 3\n4",
                                   std::string("12 3\n4") + '\0', ".PUNKT 9:"};
    std::string kropp = ".HODE\n";
    for (int i = 0; kropp.size() < 3 * ZERA_MAP_WINDOW + 3000; i++) {
        kropp += ".KURVE " + std::to_string(i) + ":\n..N\xD8\n";
        for (int j = 0; j < 1 + i % 11; j++)
            kropp += std::to_string(100000 + 7 * i + j) + " " + std::to_string(2000 + j * i % 977) + "\n";
        // A whole-line comment every 50 groups, of lengths that change with i.
        if (i % 50 == 7)
            kropp += "! note " + std::string((size_t)(i % 90), 'k') + "\n";
        // Lines of about half a window and of more than one.
        if (i == 40 || i == 900)
            kropp += std::string(i == 40 ? ZERA_MAP_WINDOW / 2 - 7 : ZERA_MAP_WINDOW + 5, '8') + "\n";
    }
    for (size_t e = 0; e < std::size(slutter); e++) {
        // Every fill from 0 to 69 for the first ending, and every eleventh fill for the others,
        // moves where each window ends.
        for (size_t fyll = 0; fyll < 70; fyll += (e == 0 ? 1 : 11)) {
            const std::string fil = kropp + std::string(fyll, '9') + "\n" + slutter[e];
            std::string p = writeFile("v.zer", fil);
            for (int16_t comments : {0, 1}) {
                SCOPED_TRACE(std::to_string(e) + " " + std::to_string(fyll) + " " + std::to_string(comments));
                FILE *fp = fopen(p.c_str(), "rb");
                ASSERT_NE(fp, nullptr);
                auto blokk = alle_fra_kilde(fp, comments);
                auto kart = alle_fra_kilde(fp, comments, true);
                gruppekilde_lukk(&kilde);
                fclose(fp);
                ASSERT_EQ(kart.size(), blokk.size());
                for (size_t i = 0; i < blokk.size(); i++) {
                    ASSERT_EQ(kart[i].result, blokk[i].result) << i;
                    ASSERT_EQ(kart[i].text, blokk[i].text) << i;
                    ASSERT_EQ(kart[i].startLine, blokk[i].startLine) << i;
                    ASSERT_EQ(kart[i].groupPos, blokk[i].groupPos) << i;
                    ASSERT_EQ(kart[i].nextPos, blokk[i].nextPos) << i;
                }
            }
        }
    }
}

// A line longer than half a block is given in pieces: quotes and a
// comment that straddle a piece end are read as on a short line.
TEST_F(ZerbuffTest, CommentsAndQuotesAcrossThePiecesOfALongLine)
{
    // The lengths run from 60 below to 10 past a block, so the piece ends fall across the quote
    // and the comment.
    for (size_t lengde = ZERA_READ_BLOCK - 60; lengde < ZERA_READ_BLOCK + 10; lengde++) {
        std::string linje = "..X " + std::string(lengde, 'a') + " \"b!c\" d ! e f";
        std::string fil = ".PUNKT 1:\n" + linje + "\r\n1 2\n.SLUTT\n";
        std::string p = writeFile("l.zer", fil);
        FILE *fp = fopen(p.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        auto g = alle_fra_kilde(fp, 1);
        fclose(fp);
        ASSERT_EQ(g.size(), 2u) << lengde;
        // The text is cut at the '!' one byte before " e f". The '!' inside "b!c" is quoted and
        // stays. The CR LF comes out as an LF.
        EXPECT_EQ(g[0].text, ".PUNKT 1:\n" + linje.substr(0, linje.find(" e f") - 1) + "\n1 2\n") << lengde;
        EXPECT_EQ(g[1].startLine, 4) << lengde;
    }
}

class ZergetStrTest : public zeratest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        bmwinit();
    }
};

TEST_F(ZergetStrTest, ValuesOfKeyLines)
{
    // 79 and 80 characters sit on each side of the len > ZERA_STR_LEN - 1 test, once quoted and
    // once as a bare token.
    std::string q79 = "..KARTID \"" + std::string(79, 'q') + "\"";
    std::string q80 = "..KARTID \"" + std::string(80, 'q') + "\"";
    std::string u79 = "..KARTID " + std::string(79, 'u');
    std::string u300 = "..KARTID " + std::string(300, 'u') + " x";
    const struct {
        const char *name;
        std::string line;
        int16_t set;
        int result;
        std::string value;
        int failure; // SG_STR number registered, 0 none
    } cases[] = {
        {"quoted with blank", "..KARTID \"Oslo sentrum\"", 1, 0, "Oslo sentrum", 0},
        {"unquoted stops at blank", "..KARTID Oslo sentrum", 1, 0, "Oslo", 0},
        {"open quote runs to line end", "..KARTID \"Oslo\r\n..EIER x", 1, 0, "Oslo", 0},
        {"quoted, CRLF", "..KARTID \"Oslo sentrum\"\r\n", 1, 0, "Oslo sentrum", 0},
        {"unquoted, CRLF", "..KARTID Oslo\r\n", 1, 0, "Oslo", 0},
        {"apostrophes", "..KARTID 'Per Hansen' x", 1, 0, "Per Hansen", 0},
        {"empty quotes", "..STRENG \"\"", 1, 0, "", 0},
        {"tab separates", "..KARTID\tOslo", 1, 0, "Oslo", 0},
        {"79 quoted", q79, 1, 0, std::string(79, 'q'), 0},
        {"80 quoted", q80, 1, -1, "", 3},
        {"79 unquoted", u79, 1, 0, std::string(79, 'u'), 0},
        {"300 unquoted", u300, 1, -1, "", 3},
        {"no value", "..KARTID", 1, -1, "", 2},
        {"value on the next line is not taken", "..KARTID \n\"Oslo\"", 1, -1, "", 2},
        {"7-bit set", "..KARTID \"[ble |l\"", 2, 0, "\xC6" "ble \xF8l", 0},
        {"DOS set", "..KARTID \x92\x62le", 3, 0, "\xC6" "ble", 0},
        {"ISO set keeps brackets", "..KARTID a[b]", 1, 0, "a[b]", 0},
        {"unknown set", "..KARTID Oslo", 7, -1, "", 4},
    };
    for (const auto &c : cases) {
        // Called before each case, so every case checks only its own message.
        bmwinit();
        char value[ZERA_STR_LEN];
        // Fills with 'z' so that a value left without a terminator shows.
        memset(value, 'z', sizeof value);
        int16_t set = c.set;
        EXPECT_EQ(zerget_str(c.line.c_str(), value, &set), c.result) << c.name;
        EXPECT_EQ(std::string(value), c.value) << c.name;
        if (c.failure == 0) {
            EXPECT_EQ(Bmw.msgCount, 0) << c.name;
        } else {
            ASSERT_EQ(Bmw.msgCount, 1) << c.name;
            EXPECT_STREQ(Bmw.msg.rutnam[0], "SG_STR") << c.name;
            EXPECT_EQ(Bmw.msg.number[0], c.failure) << c.name;
            EXPECT_EQ(Bmw.msg.type[0], BMW_ERROR) << c.name;
            EXPECT_EQ(Bmw.msg.line[0], 0) << c.name;
        }
    }
}

TEST_F(ZergetStrTest, NoLineIsFailureOne)
{
    // Starts as "old" to check that zerget_str clears the value even when there is no line.
    char value[ZERA_STR_LEN] = "old";
    int16_t set = 1;
    EXPECT_EQ(zerget_str(nullptr, value, &set), -1);
    EXPECT_STREQ(value, "");
    ASSERT_EQ(Bmw.msgCount, 1);
    EXPECT_EQ(Bmw.msg.number[0], 1);
    EXPECT_EQ(Bmw.lastError, 1);
}

} // namespace

// A file cut short while it is read in windows: the reader sees its new
// end, where a mapped window would have killed the process.  The file is
// longer than two blocks, so that a reader without windows (the portable
// side) must also read after the cut.
TEST(ZerbuffKilde, AFileCutShortWhileReadEndsWithoutACrash)
{
    char navn[] = "/tmp/zerbuff-kort-XXXXXX";
    int fd = mkstemp(navn);
    ASSERT_GE(fd, 0);
    std::string gruppe = ".PUNKT 1:\n..NØH\n" + std::string(2000, '1') + "\n";
    std::string tekst = ".HODE\n";
    while (tekst.size() < 2 * ZERA_READ_BLOCK)
        tekst += gruppe;
    tekst += ".SLUTT\n";
    ASSERT_EQ(write(fd, tekst.data(), tekst.size()), static_cast<ssize_t>(tekst.size()));
    FILE *fp = fdopen(fd, "rb");
    ASSERT_NE(fp, nullptr);
    Gruppekilde k;
    gruppekilde_apne(&k, fp);
    std::vector<char> buffer(ZERA_GROUP_BUFFER);
    int32_t linjer = 0, start = 0;
    long neste = 0, pos = 0;
    int16_t kommentar = 1;
    int antall = 0, rc = 0;
    for (; antall < 100000; ++antall) {
        // After ten groups the file is cut to just past one window. The window read of the next
        // window then comes up short, and the block reader that takes over must find the new end
        // and return 1.
        if (antall == 10) {
            ASSERT_EQ(ftruncate(fd, static_cast<off_t>(ZERA_MAP_WINDOW + 12345)), 0);
        }
        rc = zerget_gruppe(&k, buffer.data(), buffer.size(), &linjer, &start, &neste, &pos, &kommentar);
        if (rc == 1)
            break;
    }
    gruppekilde_lukk(&k);
    fclose(fp);
    unlink(navn);
    EXPECT_EQ(rc, 1);
    // Stopping before the full count of groups shows the reader ended at the cut, not at the
    // file's old length.
    EXPECT_LT(static_cast<size_t>(antall), tekst.size() / gruppe.size()) << "it stopped at the new end";
}
