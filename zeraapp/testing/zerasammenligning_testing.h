// Two ZERA files re-read and compared group by group, for the round trips
// of both builds: the head's origin, unit and coordinate system, each
// group's kind, attribute lines (themes among them), points with heights
// and node codes, and its references by what they point at, so that ids
// may be renumbered while each reference's ring, order and direction may
// not change.  Texts in ISO 8859 bytes, as the files hold them.
#ifndef ZERAAPP_ZERASAMMENLIGNING_TESTING_H
#define ZERAAPP_ZERASAMMENLIGNING_TESTING_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zerasammenligning {

// One group of a ZERA file as the comparison sees it: coordinates in
// metres, references by what they point at.
struct Punkt {
    double n = 0, e = 0, h = 0;
    bool harHoyde = false;
    std::string kp; // the point's own "...KP" value
};

// A reference: the signed id and its ring (0 the outer, k the k-th island).
struct Referanse {
    long id = 0;
    int ring = 0;
};

struct Gruppe {
    std::string art;
    long serie = 0;
    std::vector<std::string> linjer; // attribute lines in order, blanks folded
    std::vector<Punkt> punkter;
    std::vector<Referanse> ref;
};

struct ZeraFil {
    std::string kvalitet; // the header's, which every element without its own has
    int koordsys = -1;
    double origoN = 0, origoE = 0, enhet = 0;
    std::vector<Gruppe> grupper;
};

// How references are held against each other.
enum class Ringer {
    // As written: the same references in the same order.
    somSkrevet,
    // Each ring as a cycle (a ring may begin at any of its boundaries) and
    // the islands in any order; order and direction round each ring hold.
    somSykler,
};

inline std::string foldBlanke(const std::string &s)
{
    std::string ut;
    bool blank = false;
    bool iStreng = false;
    for (char c : s) {
        if (c == '"')
            iStreng = !iStreng;
        if (!iStreng && (c == ' ' || c == '\t')) {
            blank = true;
            continue;
        }
        if (blank && !ut.empty())
            ut += ' ';
        blank = false;
        ut += c;
    }
    return ut;
}

inline bool starterMed(const std::string &s, const char *p) { return s.rfind(p, 0) == 0; }

// A quoted word is the word: the writer quotes only a value that needs it
// (blanks, quotes, an empty one), a file may quote any.
inline std::string utenOverfloedigeAnfoersel(const std::string &s)
{
    std::string ut;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '"') {
            size_t slutt = s.find('"', i + 1);
            if (slutt != std::string::npos && slutt > i + 1 &&
                s.find_first_of(" \t'", i + 1) >= slutt) {
                ut += s.substr(i + 1, slutt - i - 1);
                i = slutt;
                continue;
            }
            if (slutt != std::string::npos) {
                ut += s.substr(i, slutt - i + 1);
                i = slutt;
                continue;
            }
        }
        ut += s[i];
    }
    return ut;
}

// The references of a ..REF line or its continuation: ":n" and ":-n",
// islands in brackets.  ringer counts the islands begun, dybde the open
// brackets; both run on over the group's lines.
inline void lesReferanser(const std::string &linje, Gruppe &g, int &ringer, int &dybde)
{
    for (size_t i = 0; i < linje.size(); i++) {
        const char c = linje[i];
        if (c == '(') {
            if (dybde++ == 0)
                ringer++;
        } else if (c == ')') {
            if (dybde > 0)
                dybde--;
        } else if (c == ':') {
            char *slutt = nullptr;
            long v = std::strtol(linje.c_str() + i + 1, &slutt, 10);
            g.ref.push_back({v, dybde > 0 ? ringer : 0});
            i = size_t(slutt - linje.c_str()) - 1;
        }
    }
}

inline ZeraFil lesZera(const std::string &tekst)
{
    ZeraFil f;
    std::istringstream in(tekst);
    std::string l;
    Gruppe *g = nullptr;
    bool koordinater = false, medHoyde = false, iRef = false, iHode = false;
    int ringer = 0, dybde = 0;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l.empty() || l[0] == '!')
            continue;
        if (l[0] == '.' && (l.size() < 2 || l[1] != '.')) {
            koordinater = iRef = false;
            ringer = dybde = 0;
            iHode = starterMed(l, ".HODE");
            if (iHode || starterMed(l, ".SLUTT")) {
                g = nullptr;
                continue;
            }
            f.grupper.emplace_back();
            g = &f.grupper.back();
            std::istringstream ord(l.substr(1));
            ord >> g->art;
            std::string s;
            ord >> s;
            g->serie = std::strtol(s.c_str(), nullptr, 10);
            continue;
        }
        if (iHode) {
            std::istringstream ord(l);
            std::string k;
            ord >> k;
            if (k == "...KOORDSYS")
                ord >> f.koordsys;
            else if (k == "...ORIGO-N\xD8")
                ord >> f.origoN >> f.origoE;
            else if (k == "...ENHET")
                ord >> f.enhet;
            else if (k == "..KVALITET")
                f.kvalitet = foldBlanke(l);
            continue;
        }
        if (g == nullptr)
            continue;
        if (starterMed(l, "..")) {
            std::string k = l.substr(0, l.find(' '));
            koordinater = iRef = false;
            if (k == "..N\xD8" || k == "..N\xD8H") {
                koordinater = true;
                medHoyde = k == "..N\xD8H";
                continue;
            }
            if (k == "..REF") {
                iRef = true;
                lesReferanser(l.substr(5), *g, ringer, dybde);
                continue;
            }
            g->linjer.push_back(utenOverfloedigeAnfoersel(foldBlanke(l)));
            continue;
        }
        if (iRef) {
            lesReferanser(l, *g, ringer, dybde);
            continue;
        }
        if (koordinater) {
            std::istringstream ord(l);
            Punkt p;
            double n = 0, e = 0, h = 0;
            ord >> n >> e;
            if (medHoyde) {
                ord >> h;
                p.harHoyde = true;
            }
            std::string t;
            while (ord >> t)
                if (t == "...KP")
                    ord >> p.kp;
            p.n = f.origoN + n * f.enhet;
            p.e = f.origoE + e * f.enhet;
            p.h = h * f.enhet;
            g->punkter.push_back(p);
        }
    }
    // What a reader makes of the groups: the header's quality where an
    // element has none, and a "..HØYDE" as the height of every point.
    for (Gruppe &gr : f.grupper) {
        bool kvalitet = false;
        for (auto it = gr.linjer.begin(); it != gr.linjer.end();) {
            kvalitet = kvalitet || starterMed(*it, "..KVALITET");
            if (starterMed(*it, "..H\xD8YDE ")) {
                double h = std::strtod(it->c_str() + 7, nullptr);
                for (Punkt &p : gr.punkter)
                    if (!p.harHoyde) {
                        p.h = h;
                        p.harHoyde = true;
                    }
                it = gr.linjer.erase(it);
                continue;
            }
            ++it;
        }
        if (!kvalitet && !f.kvalitet.empty())
            gr.linjer.push_back(f.kvalitet);
    }
    return f;
}

inline std::string punktTekst(const Punkt &p)
{
    char b[96];
    std::snprintf(b, sizeof b, "(%.3f %.3f%s)", p.n, p.e, p.harHoyde ? (" h" + std::to_string(p.h)).c_str() : "");
    return b;
}

// Two-point curves may come back as lines, a .BUEP as .BUE: both keep
// geometry and attributes.
inline std::string artKlasse(const Gruppe &g)
{
    if (g.art == "KURVE" || g.art == "LINJE")
        return "LINJE";
    if (g.art == "BUEP")
        return "BUE";
    return g.art;
}

// Radius in plan of an arc group: from its three points, or its line.
inline double radius(const Gruppe &g)
{
    if (g.art == "BUEP" && g.punkter.size() == 3) {
        const Punkt &a = g.punkter[0], &b = g.punkter[1], &c = g.punkter[2];
        double ab = std::hypot(a.n - b.n, a.e - b.e), bc = std::hypot(b.n - c.n, b.e - c.e),
               ca = std::hypot(c.n - a.n, c.e - a.e);
        double areal2 = std::fabs((b.n - a.n) * (c.e - a.e) - (c.n - a.n) * (b.e - a.e));
        return areal2 > 0 ? ab * bc * ca / (2 * areal2) : 0;
    }
    for (const std::string &l : g.linjer)
        if (starterMed(l, "..RADIUS "))
            return std::fabs(std::strtod(l.c_str() + 9, nullptr));
    return -1;
}

inline bool likPunkt(const Punkt &a, const Punkt &b, double tol)
{
    return std::fabs(a.n - b.n) <= tol && std::fabs(a.e - b.e) <= tol;
}

// What a reference points at: its sign and the referenced group's first
// and last point in plan (heights belong to the group's own comparison).
inline std::string refNokkel(const ZeraFil &f, const Referanse &r)
{
    std::string ut = r.id < 0 ? "-" : "+";
    auto plan = [](const Punkt &p) {
        Punkt q = p;
        q.harHoyde = false;
        return punktTekst(q);
    };
    for (const Gruppe &g : f.grupper)
        if (g.serie == std::labs(r.id) && !g.punkter.empty())
            return ut + plan(g.punkter.front()) + plan(g.punkter.back());
    return ut + "missing :" + std::to_string(r.id);
}

// The references of a group as its rings of keys, outer ring first.
inline std::vector<std::vector<std::string>> ringer(const ZeraFil &f, const Gruppe &g, Ringer hvordan)
{
    std::vector<std::vector<std::string>> r(1);
    for (const Referanse &x : g.ref) {
        if (size_t(x.ring) >= r.size())
            r.resize(size_t(x.ring) + 1);
        r[size_t(x.ring)].push_back(refNokkel(f, x));
    }
    if (hvordan == Ringer::somSykler) {
        for (auto &ring : r)
            if (!ring.empty())
                std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        std::sort(r.begin() + 1, r.end());
    }
    return r;
}

// The attribute lines as blocks: a top-level line with its sub-lines.
// The keys the element record models come back in the writer's order and
// number format, so they are compared as a set; every
// other block keeps its place.  "..DATO 0" is what an element without a
// date gets; radius and large-arc flag belong to the arc's geometry.
inline std::vector<std::string> blokker(const Gruppe &g)
{
    static const char *const modellert[] = {"..OBJTYPE", "..PTEMA", "..LTEMA", "..FTEMA", "..TTEMA",
                                            "..DATO",    "..KVALITET", "..KOMM", "..HREF", "..STATUS",
                                            "..MEDIUM",  "..STRENG", "..DREI", "..DIM"};
    std::vector<std::string> modell, ovrige;
    std::vector<std::string> *siste = nullptr;
    for (const std::string &l : g.linjer) {
        if (starterMed(l, "...") && siste != nullptr && !siste->empty()) {
            siste->back() += " | " + l;
            continue;
        }
        std::string k = l.substr(0, l.find(' '));
        if (l == "..DATO 0" || k == "..RADIUS" || k == "..STORBUE") {
            siste = nullptr;
            continue;
        }
        bool m = false;
        for (const char *n : modellert)
            m = m || k == n;
        siste = m ? &modell : &ovrige;
        siste->push_back(l);
    }
    std::sort(modell.begin(), modell.end());
    for (const std::string &o : ovrige)
        modell.push_back("in order: " + o);
    return modell;
}

// The differences between two groups, empty when they are the same.
inline std::vector<std::string> forskjeller(const ZeraFil &fa, const Gruppe &a, const ZeraFil &fb, const Gruppe &b,
                                            double tol, Ringer hvordan)
{
    std::vector<std::string> d;
    std::string navn = "." + a.art + " " + std::to_string(a.serie) + ": ";
    std::vector<std::string> la = blokker(a), lb = blokker(b);
    if (la != lb) {
        std::string s = navn + "attribute lines differ:\n  first:";
        for (auto &l : la)
            s += "\n    " + l;
        s += "\n  second:";
        for (auto &l : lb)
            s += "\n    " + l;
        d.push_back(s);
    }
    bool bue = artKlasse(a) == "BUE";
    if (bue && a.art != b.art) {
        // Written back as the other arc form: ends and radius in plan.
        if (a.punkter.empty() || b.punkter.empty() || !likPunkt(a.punkter.front(), b.punkter.front(), tol) ||
            !likPunkt(a.punkter.back(), b.punkter.back(), tol))
            d.push_back(navn + "arc ends differ");
        if (std::fabs(radius(a) - radius(b)) > tol)
            d.push_back(navn + "radius " + std::to_string(radius(a)) + " came back as " + std::to_string(radius(b)));
    } else if (a.punkter.size() != b.punkter.size()) {
        d.push_back(navn + std::to_string(a.punkter.size()) + " points came back as " +
                    std::to_string(b.punkter.size()));
    } else {
        for (size_t i = 0; i < a.punkter.size(); ++i) {
            const Punkt &p = a.punkter[i], &q = b.punkter[i];
            if (!likPunkt(p, q, tol))
                d.push_back(navn + "point " + std::to_string(i) + " " + punktTekst(p) + " came back as " +
                            punktTekst(q));
            // A point written without its height beside points with one
            // reads as height 0, which is what it had.
            else if (p.harHoyde && std::fabs(p.h - (q.harHoyde ? q.h : 0.0)) > tol)
                d.push_back(navn + "height of point " + std::to_string(i) + " " + punktTekst(p) +
                            " came back as " + punktTekst(q));
            if (p.kp != q.kp)
                d.push_back(navn + "node code of point " + std::to_string(i) + " '" + p.kp + "' came back as '" +
                            q.kp + "'");
        }
    }
    std::vector<std::vector<std::string>> ra = ringer(fa, a, hvordan), rb = ringer(fb, b, hvordan);
    if (ra != rb) {
        std::string s = navn + "references differ:";
        for (const auto *r : {&ra, &rb})
            for (size_t k = 0; k < r->size(); k++)
                for (const std::string &x : (*r)[k])
                    s += std::string("\n    ") + (r == &ra ? "first  " : "second ") +
                         (k ? "island " + std::to_string(k) + " " : std::string()) + x;
        d.push_back(s);
    }
    return d;
}

// Each group of the first file with its counterpart in the second: the
// same kind starting at the same point, taken once.
inline std::vector<std::string> sammenlign(const ZeraFil &a, const ZeraFil &b, Ringer hvordan = Ringer::somSkrevet)
{
    std::vector<std::string> d;
    if (a.koordsys != b.koordsys)
        d.push_back("KOORDSYS " + std::to_string(a.koordsys) + " came back as " + std::to_string(b.koordsys));
    if (a.enhet != b.enhet)
        d.push_back("ENHET " + std::to_string(a.enhet) + " came back as " + std::to_string(b.enhet));
    if (a.origoN != b.origoN || a.origoE != b.origoE)
        d.push_back("ORIGO-N\xD8 differs");
    double tol = std::max(a.enhet, b.enhet) * 1.0001;
    std::vector<bool> brukt(b.grupper.size(), false);
    for (const Gruppe &g : a.grupper) {
        int funnet = -1;
        for (size_t j = 0; j < b.grupper.size() && funnet < 0; ++j)
            if (!brukt[j] && artKlasse(b.grupper[j]) == artKlasse(g) && !g.punkter.empty() &&
                !b.grupper[j].punkter.empty() && likPunkt(g.punkter.front(), b.grupper[j].punkter.front(), tol))
                funnet = static_cast<int>(j);
        if (funnet < 0) {
            d.push_back("." + g.art + " " + std::to_string(g.serie) + " at " +
                        (g.punkter.empty() ? std::string("?") : punktTekst(g.punkter.front())) +
                        " did not come back");
            continue;
        }
        brukt[funnet] = true;
        for (std::string &s : forskjeller(a, g, b, b.grupper[funnet], tol, hvordan))
            d.push_back(s);
    }
    for (size_t j = 0; j < b.grupper.size(); ++j)
        if (!brukt[j])
            d.push_back("." + b.grupper[j].art + " " + std::to_string(b.grupper[j].serie) + " at " +
                        (b.grupper[j].punkter.empty() ? std::string("?")
                                                      : punktTekst(b.grupper[j].punkter.front())) +
                        " was not in the first file");
    return d;
}

// The differences as one text for a failure message.
inline std::string somTekst(const std::vector<std::string> &d)
{
    std::string alle;
    for (const std::string &s : d)
        alle += s + "\n";
    return alle;
}

} // namespace zerasammenligning

#endif
