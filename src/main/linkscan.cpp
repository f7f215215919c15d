// The source scan for the link check (linkscan.h says what it finds).
#include "main/linkscan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Tokens = std::vector<std::string>;

// The cast to unsigned char is needed because isalpha is undefined for a negative value, which a
// byte above 127 gives where char is signed.
bool IdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool IdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }
// The first character is enough to tell, since Tokenise emits a word whole: numbers start with a
// digit, and the literal token starts with a quote.
bool Ident(const std::string& t) { return !t.empty() && IdentStart(t[0]); }
// A name a type may have: an identifier, or the scan's own name for an
// unnamed struct ("<unnamed FILE N>").
bool TypeWord(const std::string& t) { return Ident(t) || t.starts_with("<unnamed"); }

// Identifiers, numbers and punctuation ("::" and "->" as one); each string
// or character literal is one token "\"\"", comments and preprocessor lines
// are gone.
Tokens Tokenise(const std::string& s) {
    Tokens out;
    const size_t n = s.size();
    // True until the line's first token, and white space leaves it set, so an indented "#" still
    // opens a directive while a "#" later in the line is plain punctuation.
    bool lineStart = true;
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace((unsigned char)c)) {
            ++i;
            continue;
        }
        // A backslash takes the next character with it, so a macro continued over several lines
        // goes as one. Just the directive lines are dropped: the code in both branches of an #if
        // stays and is scanned.
        if (c == '#' && lineStart) {
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n) ++i;
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (IdentStart(c)) {
            size_t j = i;
            while (j < n && IdentChar(s[j])) ++j;
            const std::string word = s.substr(i, j - i);
            // A raw string ends at ")", its delimiter and a quote, so R"x(a)x" is searched for )x"
            // from the "(" on. Reading it as a plain string would end it at the first inner quote
            // and let its braces upset the scope count.
            if (j < n && s[j] == '"' && (word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR")) {
                const size_t open = s.find('(', j);
                if (open == std::string::npos) return out;
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                const size_t end = s.find(close, open);
                i = end == std::string::npos ? n : end + close.size();
                out.push_back("\"\"");
                continue;
            }
            // The prefix word is dropped and i is left on the quote, so the next round reads the
            // literal and u8"a" becomes the same single token as "a".
            if (j < n && (s[j] == '"' || s[j] == '\'') && (word == "u8" || word == "L" || word == "u" || word == "U")) {
                i = j;  // the literal follows
                continue;
            }
            out.push_back(word);
            i = j;
            continue;
        }
        if (std::isdigit((unsigned char)c)) {
            size_t j = i;
            // The sign is taken only after an exponent letter, which keeps 1e-5 one token but
            // splits 3-1 into three. The digit separator belongs to the number here and Literal
            // strips it later.
            while (j < n && (IdentChar(s[j]) || s[j] == '.' || s[j] == '\'' ||
                             ((s[j] == '+' || s[j] == '-') && std::strchr("eEpP", s[j - 1]))))
                ++j;
            out.push_back(s.substr(i, j - i));
            i = j;
            continue;
        }
        // An escape takes the next character along, so \" does not close the string. A literal
        // left open ends at the line break and cannot swallow the rest of the file.
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') {
                if (s[j] == '\\') ++j;
                ++j;
            }
            i = j + 1;
            out.push_back("\"\"");
            continue;
        }
        // Joining these two matters to the parser: a lone ":" can then be read as a bit-field, a
        // base list or an access label, and the ">" of "->" does not close a template's angle
        // brackets.
        if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0) {
            out.push_back(s.substr(i, 2));
            i += 2;
            continue;
        }
        // Anything else is a token of one character. So ">>" arrives as two ">" and closes two
        // template levels, and an attribute's "[[" arrives as two "[".
        out.push_back(std::string(1, c));
        ++i;
    }
    return out;
}

// The index past the group that opens at t[i] ("(", "[", "{" or "<").
size_t SkipGroup(const Tokens& t, size_t i) {
    // t[i] must be one of the four openers, as anything that is not "(", "[" or "{" is taken as
    // "<". For "[ 4 ] ;" from index 0 the result is 3. A group that never closes gives t.size(),
    // so callers must compare the result with the size before they read there.
    const std::string open = t[i];
    const std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
    int depth = 0;
    for (; i < t.size(); ++i) {
        // Without this a ">" inside parentheses, as in "<(a > b)>", would close the angle group
        // early. The step back by one makes up for the loop's own increment.
        if (open == "<" && (t[i] == "(" || t[i] == "[" || t[i] == "{")) {
            i = SkipGroup(t, i) - 1;  // a bracket pair inside angle brackets is passed whole
            continue;
        }
        if (t[i] == open) ++depth;
        if (t[i] == close && --depth == 0) return i + 1;
    }
    return t.size();
}

bool Has(const Tokens& t, const char* word) { return std::find(t.begin(), t.end(), word) != t.end(); }

// The index of the first token at bracket depth 0 equal to word, or npos.
size_t TopLevel(const Tokens& t, const std::string& word, size_t from = 0) {
    // The word is compared before the depth changes, so an opening bracket can itself be the word
    // looked for. Braces and angle brackets do not count as depth.
    int depth = 0;
    for (size_t i = from; i < t.size(); ++i) {
        if (depth == 0 && t[i] == word) return i;
        if (t[i] == "(" || t[i] == "[") ++depth;
        if (t[i] == ")" || t[i] == "]") --depth;
    }
    return std::string::npos;
}

// "( * [const] name [N]... ) (" at t[i]: a function pointer's declarator.
// Fills name, constant and bounds; returns the index of the parameters' "("
// or 0.
size_t FunctionDeclarator(const Tokens& t, size_t i, std::string* name, bool* constant, Tokens* bounds) {
    // "( * const cb [ 4 ] ) (" gives the name cb, constant true, the bound "4" and the index of
    // the second "(". That index is at least i + 4, which is why 0 can mean failure. The outputs
    // may be partly filled on failure, so only the result tells whether to use them.
    if (i + 3 >= t.size() || t[i] != "(" || t[i + 1] != "*") return 0;
    size_t j = i + 2;
    *constant = false;
    while (j < t.size() && (t[j] == "const" || t[j] == "volatile")) *constant |= t[j++] == "const";
    if (j >= t.size() || !Ident(t[j])) return 0;
    *name = t[j++];
    // Each bound is kept as its tokens run together, so "[ kMax + 1 ]" is stored as "kMax+1". They
    // are added to what bounds already holds.
    while (j < t.size() && t[j] == "[") {
        const size_t end = SkipGroup(t, j);
        std::string bound;
        for (size_t k = j + 1; k + 1 < end; ++k) bound += t[k];
        bounds->push_back(bound);
        j = end;
    }
    if (j + 1 >= t.size() || t[j] != ")" || t[j + 1] != "(") return 0;
    return j + 1;
}

// Words that cannot be the type's own name. The empty literal is among them because extern "C"
// reaches the parser as extern and "\"\""; "std" is there so that a qualified name comes down to
// its last part.
const std::set<std::string> kSpecifiers = {
    "extern", "static", "inline", "thread_local", "constexpr", "constinit", "const",    "volatile", "mutable",
    "register", "struct", "class", "union",       "typename",  "unsigned",  "signed",   "long",     "short",
    "enum",   "\"\"",   "std",    "virtual",      "explicit",  "friend",    "override", "final"};

// The one name a type's words come to: the last at angle depth 0; the
// template a name is held in as the wrapper; "unsigned", "long" and "short"
// alone as the integer types they are.
// *wrappedPointer: the template's argument is a pointer ("vector<T*>").
void TypeName(const Tokens& typePart, std::string* type, std::string* wrapper, bool* wrappedPointer) {
    // "std::vector<Foo*>" sets outer and type to vector, first to Foo and firstPointer to true,
    // which ends as type Foo, wrapper vector. The first argument alone names the held type, so a
    // map is known by its key.
    int angle = 0;
    std::string first, outer;
    bool firstPointer = false;
    for (size_t k = 0; k < typePart.size(); ++k) {
        const std::string& w = typePart[k];
        if (w == "<") ++angle;
        if (w == ">") --angle;
        if (angle == 1 && w == "*" && !first.empty()) firstPointer = true;
        if (!TypeWord(w) || kSpecifiers.count(w)) continue;
        if (angle == 0) *type = w;
        if (angle == 1 && first.empty()) first = w;
        if (angle == 0 && k + 1 < typePart.size() && typePart[k + 1] == "<") outer = w;
    }
    // The type is unwrapped when the template is the last name. In "vector<Foo>::iterator" the
    // last name is iterator, so type stays iterator and no wrapper is set.
    if (!outer.empty() && outer == *type && !first.empty()) {
        *wrapper = outer;
        *type = first;
        *wrappedPointer = firstPointer;
    }
    // These words are specifiers and were passed over above, so "unsigned long" arrives with an
    // empty type and "long int" with "int"; both become "long". The sign is dropped because
    // ScalarSize needs the width alone. "unsigned char" keeps its "char".
    const bool isLong = Has(typePart, "long"), isShort = Has(typePart, "short");
    if (type->empty() || *type == "int") {
        if (isLong) *type = "long";
        else if (isShort) *type = "short";
        else if (Has(typePart, "unsigned") || Has(typePart, "signed")) *type = "int";
    }
}

// One declared name, as Declarations passes it to Statement. The bounds run in source order,
// outermost first, and pointer also covers references and templates that hold pointers.
struct Declaration {
    std::string name, type, wrapper;
    bool wrappedPointer = false;
    Tokens bounds;
    // direct marks a function pointer spelled out in place, whose type is left empty; one declared
    // through an alias has direct false and is recognised later by its type. constant speaks of
    // the variable itself, not of what it points to.
    bool isStatic = false, constant = false, pointer = false, direct = false, qualified = false;
    bool threadLocal = false, bitField = false;
};

// The variables (or members) one statement declares: none for a function,
// a type or anything else.
std::vector<Declaration> Declarations(Tokens st) {
    std::vector<Declaration> out;
    // i stays put after an erase, since the next token has moved into its place. SkipGroup from
    // the first "[" of an attribute passes both brackets, because the second counts as nested. st
    // is a copy, so the caller's tokens are unharmed.
    for (size_t i = 0; i < st.size();) {  // attributes and alignment are no part of the type
        if (st[i] == "[" && i + 1 < st.size() && st[i + 1] == "[") {
            st.erase(st.begin() + i, st.begin() + SkipGroup(st, i));
        } else if ((st[i] == "alignas" || st[i] == "__attribute__" || st[i] == "__declspec") && i + 1 < st.size() &&
                   st[i + 1] == "(") {
            st.erase(st.begin() + i, st.begin() + SkipGroup(st, i + 1));
        } else {
            ++i;
        }
    }
    if (st.empty()) return out;
    static const std::set<std::string> kNoVariable = {"typedef",  "using",  "template", "static_assert", "friend",
                                                      "namespace", "return", "public",   "private",       "protected",
                                                      "asm",       "concept", "enum"};
    // The first word settles most statements that declare no variable. "operator" is looked for
    // anywhere, because in "Foo& operator=(...)" the "=" would otherwise pass for the start of an
    // initializer.
    if (kNoVariable.count(st[0]) || Has(st, "operator")) return out;
    if (st.size() >= 2 && st[0] == "extern" && st[1] == "template") return out;

    // The declarators, split at the commas outside brackets; an initializer
    // ends its declarator.
    std::vector<Tokens> groups(1);
    // "map<A, B> x" has to stay one group, hence the angle count. After an initializer starts the
    // angles are no longer counted, so the "<" of "a = b < c" opens nothing. "int a = 1, b[2]"
    // gives the groups "int a" and "b [ 2 ]".
    int depth = 0, angle = 0;
    bool init = false;
    for (const std::string& w : st) {
        if (w == "(" || w == "[") ++depth;
        if (w == ")" || w == "]") --depth;
        if (!init && depth == 0 && w == "<") ++angle;
        if (!init && depth == 0 && w == ">" && angle > 0) --angle;
        if (depth == 0 && angle == 0 && w == ",") {
            groups.emplace_back();
            init = false;
            continue;
        }
        if (depth == 0 && angle == 0 && (w == "=" || w == "{}")) init = true;
        if (!init) groups.back().push_back(w);
    }

    Declaration first;
    Tokens typePart;
    for (size_t g = 0; g < groups.size(); ++g) {
        Tokens d = groups[g];
        Declaration decl;
        Tokens declarator;
        if (const size_t colon = TopLevel(d, ":"); colon != std::string::npos) {
            d.resize(colon);  // a bit-field's width
            decl.bitField = true;
        }
        if (g == 0) {
            size_t paren = TopLevel(d, "(");
            if (paren != std::string::npos) {
                // Only a function pointer's "(*name)(...)" is a variable.
                bool constant = false;
                std::string name;
                const size_t params = FunctionDeclarator(d, paren, &name, &constant, &decl.bounds);
                // A plain function ends here, as does a declarator with anything after its
                // parameters. The list is still empty at the first group, so the whole statement
                // yields nothing.
                if (!params || SkipGroup(d, params) < d.size()) return out;
                decl.direct = true;
                decl.name = name;
                decl.constant = constant;
                typePart.assign(d.begin(), d.begin() + paren);
            } else {
                // The bounds are read from the back: "a[2][3]" meets "3" first and then puts "2"
                // before it, which leaves them in source order. The inner count of brackets lets a
                // bound hold brackets of its own.
                size_t i = d.size();
                while (i > 0 && d[i - 1] == "]") {
                    size_t open = i - 1;
                    for (int dep = 0; open > 0; --open) {
                        if (d[open] == "]") ++dep;
                        if (d[open] == "[" && --dep == 0) break;
                    }
                    std::string bound;
                    for (size_t k = open + 1; k + 1 < i; ++k) bound += d[k];
                    decl.bounds.insert(decl.bounds.begin(), bound);
                    i = open;
                }
                if (i == 0 || !Ident(d[i - 1]) || kSpecifiers.count(d[i - 1])) return out;
                decl.name = d[i - 1];
                const size_t typeEnd = i - 1;
                // In "int Foo::count" the class's name lands in the type part, so the type worked
                // out below is not the variable's. Statement drops qualified declarations, and
                // nothing may rely on their type.
                if (typeEnd > 0 && d[typeEnd - 1] == "::") decl.qualified = true;
                // Stars and const next to the name belong to this declarator and not to the type:
                // "const char* const p" splits into the type part "const char" and the declarator
                // "* const".
                size_t p = typeEnd;
                while (p > 0 && (d[p - 1] == "*" || d[p - 1] == "&" || d[p - 1] == "&&" || d[p - 1] == "const" ||
                                 d[p - 1] == "volatile"))
                    --p;
                declarator.assign(d.begin() + p, d.begin() + typeEnd);
                typePart.assign(d.begin(), d.begin() + p);
            }
            for (const std::string& w : typePart) {
                if (w == "static") decl.isStatic = true;
                if (w == "constexpr") decl.constant = true;
                if (w == "thread_local") decl.threadLocal = true;
            }
            TypeName(typePart, &decl.type, &decl.wrapper, &decl.wrappedPointer);
            // "struct Foo;" also ends here, and so does the bare name Class leaves behind for
            // "struct Foo {...};": each offers a name but no word for its type.
            if (decl.type.empty() && !decl.direct) return out;  // a macro's call, a constructor
            if (decl.direct) decl.type.clear();
            first = decl;
        } else {
            // "Type a, b": the later declarators share the first one's type.
            if (first.direct) continue;
            size_t i = d.size();
            while (i > 0 && d[i - 1] == "]") {
                while (i > 0 && d[i - 1] != "[") --i;
                --i;
                // The "?" records that there is a bound without its value. That is enough to mark
                // a variable as an array, but a struct with such a member gets no layout, because
                // MemberLayout finds no number for it.
                decl.bounds.push_back("?");
            }
            if (i == 0 || !Ident(d[i - 1])) continue;
            decl.name = d[i - 1];
            // The stars are each name's own: in "int *a, b" the first is a pointer and the second
            // is not, though both take the type int.
            declarator.assign(d.begin(), d.begin() + (i - 1));
            decl.type = first.type;
            decl.wrapper = first.wrapper;
            decl.wrappedPointer = first.wrappedPointer;
            decl.isStatic = first.isStatic;
            decl.threadLocal = first.threadLocal;
            decl.constant = Has(typePart, "constexpr");
        }
        if (!decl.direct) {
            // Each star clears constAfter, so what counts is a const after the last one: "const
            // char* p" can be pointed elsewhere and is not constant, "const char* const p" is.
            // Without a star the const of the type part decides.
            bool stars = false, constAfter = false;
            for (const std::string& w : declarator) {
                if (w == "*" || w == "&" || w == "&&") stars = true, constAfter = false;
                if (w == "const") constAfter = true;
            }
            decl.pointer = stars || decl.wrappedPointer;
            if (stars ? constAfter : Has(typePart, "const")) decl.constant = true;
        }
        out.push_back(decl);
    }
    return out;
}

// An integer literal's value ("16", "0x10u", "1'000"), or -1.
long long Literal(const std::string& text) {
    // -1 stands for "no number", which works because a literal has no sign of its own. Base 0 lets
    // strtoll read 0x10 as 16 and 010 as 8. Once the suffix letters are passed, anything left
    // over, such as the ".5" of "1.5", makes the text no integer.
    std::string digits;
    for (char c : text)
        if (c != '\'') digits += c;
    if (digits.empty() || !std::isdigit((unsigned char)digits[0])) return -1;
    char* end = nullptr;
    const long long v = std::strtoll(digits.c_str(), &end, 0);
    while (*end == 'u' || *end == 'U' || *end == 'l' || *end == 'L') ++end;
    return *end ? -1 : v;
}

// Scope gathers a statement's tokens in st, hands them to Statement at ";" and to Brace at "{".
// Brace either clears st, where a construct ends without a ";", or leaves a "{}" or a type name so
// the statement can go on. All of them share the cursor i and leave it past what they used. t is a
// reference, so the tokens must outlive the parser.
struct Parser {
    LinkScan* scan;
    std::string file;
    const Tokens& t;
    size_t i = 0;
    // Counts the unnamed types of this file. With the file's path in the name as well, two files
    // cannot produce the same name.
    int anonymous = 0;
    std::string scope;  // the named namespaces around, "ns::" each

    // The last type word before the first "<", so "std::vector<Foo>" gives vector. It is empty
    // when there are only specifiers; Alias then records nothing and an enum falls back to int.
    std::string Last(const Tokens& words) {
        std::string target;
        for (const std::string& w : words)
            if (w == "<") break;
            else if (TypeWord(w) && !kSpecifiers.count(w)) target = w;
        return target;
    }

    void Alias(const Tokens& st) {
        // typedef R (*Name)(...); using Name = R (*)(...); typedef A B; using B = A;
        const bool isUsing = st[0] == "using";
        // "using namespace a;" and "using a::b;" have no "=" in third place and name no new type.
        if (isUsing && (st.size() < 4 || st[2] != "=")) return;
        const Tokens rest(st.begin() + (isUsing ? 3 : 1), st.end());
        for (size_t k = 0; k + 1 < rest.size(); ++k) {
            if (rest[k] != "(" || rest[k + 1] != "*") continue;
            // The using form has no name between "(*" and ")", so FunctionDeclarator would refuse
            // it; the alias's name is the word after "using".
            if (isUsing) {
                scan->functionAliases.insert(st[1]);
                return;
            }
            std::string name;
            bool c;
            Tokens b;
            if (FunctionDeclarator(rest, k, &name, &c, &b)) scan->functionAliases.insert(name);
            return;
        }
        if (Has(rest, "*") || Has(rest, "(")) return;  // a pointer or a function type: no plain alias
        if (isUsing) {
            const std::string target = Last(rest);
            if (!target.empty()) scan->typeAliases[st[1]] = target;
        } else if (rest.size() >= 2 && Ident(rest.back())) {
            const std::string target = Last(Tokens(rest.begin(), rest.end() - 1));
            // "typedef struct Foo {...} Foo;" arrives as "typedef Foo Foo", since Class has put
            // the name in place of the body. Recording it would make Foo an alias of itself.
            if (!target.empty() && target != rest.back()) scan->typeAliases[rest.back()] = target;
        }
    }

    void Statement(const Tokens& st, int owner, bool anon) {
        if (st.empty()) return;
        if (st[0] == "typedef" || st[0] == "using") {
            Alias(st);
            return;
        }
        // This catches virtual functions that are only declared. Those with a body never reach
        // Statement, so Brace makes the same mark for them.
        if (owner >= 0 && Has(st, "virtual")) scan->structs[owner].polymorphic = true;
        // "constexpr int kName = 16;": a bound an array may be given.
        if (st.size() >= 4 && (Has(st, "constexpr") || Has(st, "const")) && st[st.size() - 2] == "=" &&
            Ident(st[st.size() - 3]) && Literal(st.back()) >= 0)
            scan->constants[st[st.size() - 3]] = Literal(st.back());
        // An unnamed struct or union inside a struct: its members are the
        // holder's, laid out as one member.
        if (owner >= 0 && st.size() == 1 && st[0].starts_with("<unnamed")) {
            // The name stays empty on purpose: MemberLayout then adds nothing to the prefix, and a
            // member a of the unnamed struct is listed as "a". An unnamed struct followed by a
            // name has two tokens here and goes through Declarations instead.
            LinkScanMember m;
            m.type = st[0];
            scan->structs[owner].members.push_back(m);
            return;
        }
        for (const Declaration& d : Declarations(st)) {
            // A static member takes no room in the struct, so it goes on to the variables under
            // the name "Struct::member".
            if (owner >= 0 && !d.isStatic) {
                LinkScanMember m;
                m.name = d.name;
                m.type = d.type;
                m.wrapper = d.wrapper;
                m.function = d.direct;
                m.pointer = d.pointer;
                m.bounds = d.bounds;
                m.bitField = d.bitField;
                scan->structs[owner].members.push_back(m);
                continue;
            }
            if (d.qualified) continue;  // a static member defined outside its class
            LinkScanVar v;
            v.name = owner >= 0 ? scan->structs[owner].name + "::" + d.name : d.name;
            v.scope = scope;
            v.file = file;
            v.type = d.type;
            v.wrapper = d.wrapper;
            // "static" hides a variable in its file at namespace scope alone; on a class member it
            // means something else, hence the test of owner.
            v.internal = owner < 0 && (anon || d.isStatic);
            v.constant = d.constant;
            v.threadLocal = d.threadLocal;
            v.pointer = d.pointer;
            v.array = !d.bounds.empty();
            v.function = d.direct;
            scan->vars.push_back(v);
        }
    }

    // A struct, class or union whose head is st[key...] and whose body
    // opens at t[i]; st becomes what precedes the head and the type's name.
    void Class(Tokens& st, size_t key, bool anon) {
        LinkScanStruct s;
        s.file = file;
        s.isUnion = st[key] == "union";
        // The name is the last identifier outside angle brackets before the ":", so "struct
        // alignas(16) Foo<int> final : Base" gives Foo. Parenthesised groups are passed whole.
        size_t k = key + 1;
        int angle = 0;
        for (; k < st.size(); ++k) {
            const std::string& w = st[k];
            if (w == "<") ++angle;
            if (w == ">") --angle;
            if (angle == 0 && w == ":") break;
            if (w == "(") k = SkipGroup(st, k) - 1;  // alignas(...)
            else if (angle == 0 && Ident(w) && w != "final" && w != "alignas") s.name = w;
        }
        // Each base is likewise the last identifier of its part: "public ns::Base<int>, Other"
        // gives Base and Other. Without a ":" k is already at the end and this loop does not run.
        std::string base;
        angle = 0;
        for (++k; k < st.size(); ++k) {
            const std::string& w = st[k];
            if (w == "<") ++angle;
            if (w == ">") --angle;
            if (angle == 0 && w == ",") {
                if (!base.empty()) s.bases.push_back(base);
                base.clear();
            } else if (angle == 0 && Ident(w) && w != "public" && w != "private" && w != "protected" &&
                       w != "virtual") {
                base = w;
            }
        }
        if (!base.empty()) s.bases.push_back(base);
        if (s.name.empty()) s.name = "<unnamed " + file + " " + std::to_string(++anonymous) + ">";
        // An index and not a pointer, because the structs nested in the body are added to the same
        // vector while Scope runs, and that can move its elements.
        const int index = (int)scan->structs.size();
        scan->structs.push_back(s);
        ++i;  // the "{"
        Scope(index, anon);
        // With the body replaced by the name, "static struct Foo {...} g_foo;" goes on as "static
        // Foo g_foo" and declares its variable like any other statement. A leading template list
        // is kept too, and makes Declarations return nothing.
        Tokens rest(st.begin(), st.begin() + key);
        rest.push_back(scan->structs[index].name);
        st = rest;
    }

    // The statements up to the "}" that closes the scope (or the end).
    // owner: the struct whose body it is, or -1 at namespace scope.
    void Scope(int owner, bool anon) {
        Tokens st;
        int depth = 0;
        while (i < t.size()) {
            const std::string& w = t[i];
            if (depth == 0) {
                if (w == ";") {
                    Statement(st, owner, anon);
                    st.clear();
                    ++i;
                    continue;
                }
                if (w == "}") {
                    ++i;
                    return;
                }
                if (owner >= 0 && w == ":" && st.size() == 1 &&
                    (st[0] == "public" || st[0] == "private" || st[0] == "protected")) {
                    st.clear();
                    ++i;
                    continue;
                }
                if (w == "{") {
                    Brace(st, owner, anon);
                    continue;
                }
            }
            if (w == "(" || w == "[") ++depth;
            // Held at 0 so that a stray closing bracket cannot make the depth negative, after
            // which no ";" or "}" would be seen at depth 0 again.
            if (w == ")" || w == "]") depth = depth > 0 ? depth - 1 : 0;
            if (w == "{") {  // a lambda or a braced list inside brackets
                i = SkipGroup(t, i);
                st.push_back("{}");
                continue;
            }
            st.push_back(w);
            ++i;
        }
    }

    // A "{" at depth 0 after the tokens st: a namespace, a class body, an
    // enum, an initializer or a function's body.
    void Brace(Tokens& st, int owner, bool anon) {
        // Steps over the storage words to the one that says what the brace opens, but stops at an
        // extern followed by a literal, which is a linkage block and is handled on its own below.
        size_t head = 0;
        while (head < st.size() && (st[head] == "inline" || st[head] == "typedef" || st[head] == "static" ||
                                    st[head] == "const" || st[head] == "constexpr" || st[head] == "extern")) {
            if (st[head] == "extern" && head + 1 < st.size() && st[head + 1] == "\"\"") break;
            ++head;
        }
        if (head + 1 < st.size() && st[head] == "template" && st[head + 1] == "<") head = SkipGroup(st, head + 1);
        const bool equals = TopLevel(st, "=") != std::string::npos;
        // "namespace a::b" adds "a::b::" to scope, which is put back after the body. A named
        // namespace inside an unnamed one passes anon on, so its variables still count as
        // internal. st is cleared here because no ";" follows to end the statement.
        if (head < st.size() && st[head] == "namespace" && !equals) {
            const bool unnamed = st.size() == head + 1;
            const std::string outer = scope;
            for (size_t k = head + 1; k < st.size(); ++k)
                if (Ident(st[k]) && st[k] != "inline") scope += st[k] + "::";
            ++i;
            Scope(-1, anon || unnamed);
            scope = outer;
            st.clear();
            return;
        }
        if (st.size() == head + 2 && st[head] == "extern" && st[head + 1] == "\"\"") {
            ++i;
            // A linkage block adds no scope of its own, so the owner and anon go through
            // unchanged.
            Scope(owner, anon);
            st.clear();
            return;
        }
        if (head < st.size() && st[head] == "enum" && !equals) {
            // Its name stands for its underlying type (int when none is given).
            const size_t colon = TopLevel(st, ":");
            std::string name;
            for (size_t k = head + 1; k < st.size() && k < colon; ++k)
                if (Ident(st[k]) && st[k] != "class" && st[k] != "struct") name = st[k];
            const std::string underlying =
                colon == std::string::npos ? "int" : Last(Tokens(st.begin() + colon + 1, st.end()));
            // "enum class Kind : u8" is stored as Kind with u8, which Underlying later follows
            // through any alias. The enumerators are skipped; the words left in st start with
            // "enum" and declare nothing at the ";".
            if (!name.empty()) scan->enums[name] = underlying.empty() ? "int" : underlying;
            i = SkipGroup(t, i);
            st.push_back("{}");
            return;
        }
        // Parentheses tell a function that returns a struct, "struct Foo f() {", from a struct's
        // own head. Those of alignas and __attribute__ may stand in a head and are not counted.
        bool paren = false;
        for (size_t k = 0; k < st.size(); ++k)
            if (st[k] == "(" && !(k > 0 && (st[k - 1] == "alignas" || st[k - 1] == "__attribute__"))) paren = true;
        if (head < st.size() && (st[head] == "struct" || st[head] == "class" || st[head] == "union") && !equals &&
            !paren) {
            Class(st, head, anon);
            return;
        }
        // The words stay in st, so the ";" that follows completes the statement and Declarations
        // still finds the variable before its "=".
        if (equals) {
            i = SkipGroup(t, i);
            st.push_back("{}");
            return;
        }
        if (paren) {
            // "R (*name)(...) {...}" is a variable braced; else a function's
            // body, after a constructor's initializers when there are any.
            std::string name;
            bool c;
            Tokens b;
            const size_t open = TopLevel(st, "(");
            if (open != std::string::npos && FunctionDeclarator(st, open, &name, &c, &b)) {
                i = SkipGroup(t, i);
                st.push_back("{}");
                return;
            }
            if (owner >= 0 && Has(st, "virtual")) scan->structs[owner].polymorphic = true;
            size_t lastClose = 0;
            for (size_t k = 0; k < st.size(); ++k)
                if (st[k] == ")") lastClose = k;
            const bool initializers = TopLevel(st, ":", lastClose) != std::string::npos;
            i = SkipGroup(t, i);
            // "a{1}, b{2} {": after a braced initializer a comma goes on to
            // the next; the body is the group that no comma follows.
            while (initializers && i < t.size() && (t[i] == "," || t[i] == "{")) {
                if (t[i] == "{") {
                    i = SkipGroup(t, i);
                    break;
                }
                while (i < t.size() && t[i] != "{") i = t[i] == "(" ? SkipGroup(t, i) : i + 1;
                if (i < t.size()) i = SkipGroup(t, i);
            }
            st.clear();
            return;
        }
        // "Type name{...}": a variable braced.
        i = SkipGroup(t, i);
        // Declarations takes this "{}" as the start of an initializer, so "int a{1}, b{2};" still
        // gives both names.
        st.push_back("{}");
    }
};

// The type a name stands for: a struct defined in the file where it is
// used stands for itself; else an alias is followed to its end.
std::string Resolve(const LinkScan& scan, std::string type, const std::string& file = "") {
    if (!file.empty())
        for (const LinkScanStruct& s : scan.structs)
            if (s.name == type && s.file == file) return type;
    // Aliases are kept by bare name for all files together, so two files can form a ring of them.
    // The limit of 16 steps ends the walk in that case.
    for (int hops = 0; hops < 16; ++hops) {
        const auto it = scan.typeAliases.find(type);
        if (it == scan.typeAliases.end() || it->second == type) break;
        type = it->second;
    }
    return type;
}

// For "using Cb = Fn;", where Fn is a function pointer alias, Cb is found through Resolve. The
// name itself is tested first, as it may also stand among the plain aliases. A function pointer
// spelled out in place has an empty type and is marked elsewhere.
bool IsFunctionType(const LinkScan& scan, const std::string& type) {
    return !type.empty() && (scan.functionAliases.count(type) || scan.functionAliases.count(Resolve(scan, type)));
}

// The size and alignment of a named type that is no struct, or 0.
size_t ScalarSize(const std::string& type) {
    // These are the sizes of a 64-bit target with an 8-byte long and a 4-byte wchar_t; on a
    // platform that differs the offsets would not match the compiler's. MemberLayout uses the size
    // as the alignment too.
    static const std::map<std::string, size_t> kSizes = {
        {"char", 1},     {"bool", 1},      {"int8_t", 1},    {"uint8_t", 1},    {"char8_t", 1},
        {"short", 2},    {"int16_t", 2},   {"uint16_t", 2},  {"char16_t", 2},   {"int", 4},
        {"float", 4},    {"int32_t", 4},   {"uint32_t", 4},  {"char32_t", 4},   {"wchar_t", 4},
        {"long", 8},     {"double", 8},    {"int64_t", 8},   {"uint64_t", 8},   {"size_t", 8},
        {"ssize_t", 8},  {"intptr_t", 8},  {"uintptr_t", 8}, {"ptrdiff_t", 8},  {"nullptr_t", 8}};
    const auto it = kSizes.find(type);
    return it == kSizes.end() ? 0 : it->second;
}

// A type that is no struct as the integer or floating type it is.
std::string Underlying(const LinkScan& scan, const std::string& type) {
    // Two lookups may be needed: an enum Kind leads to u8, and if u8 is an alias of uint8_t the
    // second Resolve gives the name ScalarSize knows.
    const std::string resolved = Resolve(scan, type);
    const auto it = scan.enums.find(resolved);
    return it == scan.enums.end() ? resolved : Resolve(scan, it->second);
}

}  // namespace

// A definition in the preferred file wins at once. Otherwise the name must have exactly one
// definition: none and several both give null, so a layout is not worked out from the wrong
// struct. The pointer is into structs and lasts until that vector changes.
const LinkScanStruct* LinkScan::Struct(const std::string& name, const std::string& prefer) const {
    const LinkScanStruct* found = nullptr;
    int count = 0;
    for (const LinkScanStruct& s : structs) {
        if (s.name != name) continue;
        if (!prefer.empty() && s.file == prefer) return &s;
        found = &s;
        ++count;
    }
    return count == 1 ? found : nullptr;
}

namespace {

struct Laid {
    // An alignment of 1 is the neutral value, and it keeps LayOut's rounding from dividing by
    // zero.
    size_t size = 0, align = 1;
};

// Declared ahead because the two call each other: LayOut asks MemberLayout for each member, and
// MemberLayout asks LayOut for a member that is a struct. On failure both return false with the
// reason in error.
bool LayOut(const LinkScan& scan, const LinkScanStruct& s, const std::string& prefix,
            std::vector<LinkScanEntry>* entries, size_t base, Laid* out, std::string* error, int depth);

// One member's size and alignment (its entries added at offset base).
bool MemberLayout(const LinkScan& scan, const LinkScanStruct& owner, const LinkScanMember& m,
                  const std::string& prefix, std::vector<LinkScanEntry>* entries, size_t base, Laid* out,
                  std::string* error, int depth) {
    const std::string name = prefix + m.name;
    if (m.bitField) {
        *error = owner.name + "." + name + " is a bit-field";
        return false;
    }
    // The bounds are multiplied, so "[2][3]" is 6 elements, and their entries are numbered
    // straight through from [0] to [5]. A bound is a literal or the name of a known constant; an
    // expression such as "kMax+1" is neither and stops the layout.
    size_t count = 1;
    for (const std::string& bound : m.bounds) {
        long long n = Literal(bound);
        if (n < 0) {
            const auto it = scan.constants.find(bound);
            n = it == scan.constants.end() ? -1 : it->second;
        }
        if (n < 0) {
            *error = owner.name + "." + name + " has a bound \"" + bound + "\" the sources give no number for";
            return false;
        }
        count *= (size_t)n;
    }
    // An atomic is laid out as the type it holds. What other templates look like inside is not
    // known to the scan, so they are refused.
    if (!m.wrapper.empty() && m.wrapper != "atomic") {
        *error = owner.name + "." + name + " is held in " + m.wrapper;
        return false;
    }
    Laid one;
    // A pointer to a function pointer alias, "Fn* p", is a data pointer: it takes its 8 bytes but
    // gets no entry.
    const bool function = m.function || (!m.pointer && IsFunctionType(scan, m.type));
    if (function || m.pointer) {
        one = {8, 8};
        if (function)
            for (size_t k = 0; k < count; ++k)
                entries->push_back({count > 1 ? name + "[" + std::to_string(k) + "]" : name, base + k * 8});
    } else if (const LinkScanStruct* inner = scan.Struct(Resolve(scan, m.type, owner.file), owner.file)) {
        // Each element is laid out from 0 and then moved into place. With two function pointers a
        // and b in a struct of 16 bytes, "ops[1].b" of an array ops comes to 1 * 16 + 8 = 24.
        for (size_t k = 0; k < count; ++k) {
            const std::string at = count > 1 ? name + "[" + std::to_string(k) + "]" : name;
            std::vector<LinkScanEntry> sub;
            if (!LayOut(scan, *inner, m.name.empty() ? prefix : at + ".", &sub, 0, &one, error, depth + 1))
                return false;
            for (LinkScanEntry& e : sub) entries->push_back({e.name, base + k * one.size + e.offset});
        }
    } else if (const size_t scalar = ScalarSize(Underlying(scan, m.type))) {
        one = {scalar, scalar};
    } else {
        *error = owner.name + "." + name + " is of a type whose size the sources do not give (" + m.type + ")";
        return false;
    }
    out->size = one.size * count;
    out->align = one.align;
    return true;
}

bool LayOut(const LinkScan& scan, const LinkScanStruct& s, const std::string& prefix,
            std::vector<LinkScanEntry>* entries, size_t base, Laid* out, std::string* error, int depth) {
    // Structs are found by bare name, so a name shared between files can lead back to itself, and
    // this ends the recursion. The struct asked for has depth 0, so a chain nested more than eight
    // deep fails with the same message.
    if (depth > 8) {
        *error = s.name + " holds itself";
        return false;
    }
    // A virtual table pointer or a base would shift the members by an amount that is not worked
    // out here, so such structs are refused.
    if (s.polymorphic || !s.bases.empty()) {
        *error = s.name + (s.polymorphic ? " has virtual functions" : " has a base");
        return false;
    }
    size_t at = 0, align = 1, largest = 0;
    for (const LinkScanMember& m : s.members) {
        Laid laid;
        std::vector<LinkScanEntry> sub;
        if (!MemberLayout(scan, s, m, prefix, &sub, 0, &laid, error, depth)) return false;
        // Rounds up to the member's alignment. For a char, a function pointer and a short: the
        // char is at 0, the pointer at (1 + 7) / 8 * 8 = 8, the short at 16. In a union every
        // member starts at 0.
        const size_t offset = s.isUnion ? 0 : (at + laid.align - 1) / laid.align * laid.align;
        for (LinkScanEntry& e : sub) entries->push_back({e.name, base + offset + e.offset});
        at = offset + laid.size;
        largest = std::max(largest, laid.size);
        align = std::max(align, laid.align);
    }
    if (s.isUnion) at = largest;
    // The size is rounded to the widest alignment so that elements of an array stay aligned: the
    // char, pointer and short above end at 18 and take 24. An empty struct has size 1, as in C++.
    out->size = std::max<size_t>(1, (at + align - 1) / align * align);
    out->align = align;
    return true;
}

}  // namespace

// Old entries are cleared first. When it returns false, size is unchanged and entries may hold
// those of the members before the failing one, so they must not be used.
bool LinkScan::Layout(const LinkScanStruct& s, std::vector<LinkScanEntry>* entries, size_t* size,
                      std::string* error) const {
    Laid laid;
    entries->clear();
    if (!LayOut(*this, s, "", entries, 0, &laid, error, 0)) return false;
    *size = laid.size;
    return true;
}

void LinkScanText(LinkScan* scan, const std::string& file, const std::string& text) {
    // Adds this file's finds to scan without judging them, since the types and aliases they need
    // may come from a file read later. LinkScanFinish has to follow once the last text is in.
    const Tokens tokens = Tokenise(text);
    Parser p{scan, file, tokens, 0, 0, ""};
    while (p.i < tokens.size()) p.Scope(-1, false);  // a stray "}" closes nothing
}

void LinkScanFinish(LinkScan* scan) {
    // Members declared through an alias get the same mark as those spelled out in place. It has to
    // come first, because the table and holdsFunctions passes below look at this flag.
    for (LinkScanStruct& s : scan->structs)
        for (LinkScanMember& m : s.members)
            if (!m.pointer && (m.wrapper.empty() || m.wrapper == "atomic") && IsFunctionType(*scan, m.type))
                m.function = true;
    // The struct a member's (or a variable's) type names, as seen from its
    // file; when the name is defined in several other files, any of them.
    std::map<std::string, std::vector<LinkScanStruct*>> byName;
    // The pointers stay good because no struct is added from here on.
    for (LinkScanStruct& s : scan->structs) byName[s.name].push_back(&s);
    auto structsOf = [&](const std::string& type, const std::string& file) {
        const std::string resolved = Resolve(*scan, type, file);
        std::vector<LinkScanStruct*> found = byName.count(resolved) ? byName[resolved] : std::vector<LinkScanStruct*>();
        for (LinkScanStruct* s : found)
            if (s->file == file) return std::vector<LinkScanStruct*>{s};
        return found;
    };
    auto any = [](const std::vector<LinkScanStruct*>& list, bool LinkScanStruct::*flag) {
        for (const LinkScanStruct* s : list)
            if (s->*flag) return true;
        return false;
    };
    // Where a name fits several structs, one that holds functions is enough for holdsFunctions,
    // but a table needs all of them to be tables. An empty list gives false, so an unknown type is
    // no table.
    auto all = [](const std::vector<LinkScanStruct*>& list, bool LinkScanStruct::*flag) {
        for (const LinkScanStruct* s : list)
            if (!(s->*flag)) return false;
        return !list.empty();
    };
    // A struct holds function pointers through a member, a by-value
    // member's type or a base; a table holds nothing else.
    for (LinkScanStruct& s : scan->structs) {
        // table starts as true where it is possible and is only taken away later; holdsFunctions
        // starts as false and is only added. As neither turns back, the loop below must end.
        s.table = !s.members.empty() && s.bases.empty() && !s.polymorphic;
        for (const LinkScanMember& m : s.members) {
            if (m.function) s.holdsFunctions = true;
            else if (m.pointer || !m.bounds.empty() || structsOf(m.type, s.file).empty()) s.table = false;
        }
    }
    // Repeated because a struct may stand in the list before the type it holds. For Outer, Middle
    // and Ops in that order, the first round marks Middle, the second Outer, and the third finds
    // no change.
    for (bool changed = true; changed;) {
        changed = false;
        for (LinkScanStruct& s : scan->structs) {
            bool holds = s.holdsFunctions, table = s.table;
            for (const LinkScanMember& m : s.members) {
                if (m.function) continue;
                const std::vector<LinkScanStruct*> types = structsOf(m.type, s.file);
                if (!m.pointer && any(types, &LinkScanStruct::holdsFunctions)) holds = true;
                if (m.pointer || !all(types, &LinkScanStruct::table)) table = false;
            }
            for (const std::string& b : s.bases)
                if (any(structsOf(b, s.file), &LinkScanStruct::holdsFunctions)) holds = true;
            if (holds != s.holdsFunctions || table != s.table) changed = true;
            s.holdsFunctions = holds;
            s.table = table;
        }
    }
    std::vector<LinkScanVar> kept;
    std::set<std::string> seen;
    for (LinkScanVar v : scan->vars) {
        if (!v.function) {
            if (IsFunctionType(*scan, v.type)) {
                // A plain variable of an alias type is itself a function pointer. A pointer to one
                // is kept as well, but without the mark.
                v.function = !v.pointer;
            } else {
                // A value is kept when it holds a function pointer at any depth, a pointer only
                // when it points to a table. Everything else is left out of the result.
                const std::vector<LinkScanStruct*> types = structsOf(v.type, v.file);
                if (!(v.pointer ? any(types, &LinkScanStruct::table) : any(types, &LinkScanStruct::holdsFunctions)))
                    continue;
            }
            v.type = Resolve(*scan, v.type, v.file);
        }
        // The first one met is kept, with its file and its flags, so the order in which the files
        // were scanned decides which of the two that is.
        if (!seen.insert(v.Id()).second) continue;  // a header's extern and its definition
        kept.push_back(v);
    }
    scan->vars = kept;
}

bool LinkScanTree(LinkScan* scan, const std::string& root) {
    namespace fs = std::filesystem;
    // With the error code the walk stops on a failure instead of throwing, and the function then
    // returns false before anything is scanned.
    std::error_code error;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) continue;
        // The generic form has forward slashes on every platform, which the folder tests below
        // depend on.
        const std::string rel = fs::relative(it->path(), root).generic_string();
        const std::string stem = it->path().stem().string();
        const std::string ext = it->path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        if (stem.ends_with("_test") || stem.ends_with("_testkit")) continue;
        // The first two folders are matched at the root alone, "fuzz/" anywhere in the path.
        if (rel.starts_with("tools/") || rel.starts_with("testsupport/") || rel.find("fuzz/") != std::string::npos)
            continue;
        files.push_back(rel);
    }
    // Finding no source file counts as a failure, so a wrong root does not pass for a tree without
    // variables.
    if (error || files.empty()) return false;
    // Directory order is not specified. A fixed order keeps the result the same from run to run,
    // because later files overwrite constants and aliases of the same name, while of equal
    // variables the first is kept.
    std::sort(files.begin(), files.end());
    for (const std::string& rel : files) {
        std::ifstream in(root + "/" + rel);
        std::stringstream text;
        text << in.rdbuf();
        LinkScanText(scan, rel, text.str());
    }
    LinkScanFinish(scan);
    return true;
}
