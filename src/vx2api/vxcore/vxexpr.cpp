// Expression evaluators.
//
// Both read a text left to right with one token of look-ahead and evaluate as
// they parse; nothing is allocated. The float form knows numbers, names and
// + - * / ( ); the integer form adds % | || & && ^ ~ ! and the comparisons,
// which bind as tightly as multiplication. A missing operand at the end of the
// text counts as 1 (so "2*" is 2), any other missing operand as 0; the token
// after an opening parenthesis's expression is taken as its closing one
// without looking at it.
//
// What they refuse: integer division or remainder by zero gives 0 with a
// warning (data files are not supposed to hold it); nesting deeper than
// VX_EXPR_DEPTH_MAX counts as 0 with a warning, so no text can exhaust the
// stack. Integer arithmetic wraps in 32 bits.
#include "vx2api/vxcore/vxexpr.h"

#include "vx2api/vxcore/vxerror.h"

namespace {

enum Tok : int {
    TOK_END,    // end of text or a semicolon
    TOK_OTHER,  // a character neither evaluator knows: ends the expression
    TOK_NUM,
    TOK_NAME,
    TOK_ADD, TOK_SUB, TOK_MUL, TOK_DIV, TOK_MOD,
    TOK_LPAREN, TOK_RPAREN,
    TOK_OR, TOK_OROR, TOK_AND, TOK_ANDAND, TOK_XOR, TOK_NOT, TOK_LNOT,
    TOK_EQ, TOK_NE, TOK_LT, TOK_LE, TOK_GT, TOK_GE,
};

struct Lexer {
    const char* at;
    bool integer;            // integer evaluator's token set
    Tok tok;
    f32 fnum;
    s32 inum;
    char name[VX_EXPR_NAME_MAX + 1];
    VxExprResolver resolver;
    int depth;
    bool depthWarned;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void Next(Lexer* lx) {
    const char* s = lx->at;
    while (*s == ' ' || *s == '\t') ++s;
    char c = *s;
    if (c == 0 || c == ';') { lx->at = s; lx->tok = TOK_END; return; }
    if (IsLetter(c)) {
        int n = 0;
        while (IsLetter(*s) || IsDigit(*s)) {
            if (n < VX_EXPR_NAME_MAX) lx->name[n++] = *s;
            ++s;
        }
        lx->name[n] = 0;
        lx->at = s;
        lx->tok = TOK_NAME;
        return;
    }
    if (!lx->integer) {
        if (IsDigit(c) || c == '.') {
            // Digits before the first point are the whole part; every point
            // starts the fraction again at tenths.
            f32 whole = 0.0f, frac = 0.0f, scale = 0.0f;
            for (; IsDigit(*s) || *s == '.'; ++s) {
                if (*s == '.') { scale = 0.1f; continue; }
                if (scale == 0.0f) whole = whole * 10.0f + (f32)(*s - '0');
                else { frac += (f32)(*s - '0') * scale; scale *= 0.1f; }
            }
            lx->fnum = whole + frac;
            lx->at = s;
            lx->tok = TOK_NUM;
            return;
        }
    } else {
        if (IsDigit(c)) {
            u32 v = 0;
            for (; IsDigit(*s); ++s) v = v * 10u + (u32)(*s - '0');
            lx->inum = (s32)v;
            lx->at = s;
            lx->tok = TOK_NUM;
            return;
        }
        if (c == '$') {
            u32 v = 0;
            for (++s; HexDigit(*s) >= 0; ++s) v = (v << 4) | (u32)HexDigit(*s);
            lx->inum = (s32)v;
            lx->at = s;
            lx->tok = TOK_NUM;
            return;
        }
    }
    Tok t = TOK_OTHER;
    int len = 1;
    switch (c) {
    case '+': t = TOK_ADD; break;
    case '-': t = TOK_SUB; break;
    case '*': t = TOK_MUL; break;
    case '/': t = TOK_DIV; break;
    case '(': t = TOK_LPAREN; break;
    case ')': t = TOK_RPAREN; break;
    default: break;
    }
    if (lx->integer && t == TOK_OTHER) {
        char d = s[1];
        switch (c) {
        case '%': t = TOK_MOD; break;
        case '|': if (d == '|') { t = TOK_OROR; len = 2; } else t = TOK_OR; break;
        case '&': if (d == '&') { t = TOK_ANDAND; len = 2; } else t = TOK_AND; break;
        case '^': t = TOK_XOR; break;
        case '~': t = TOK_NOT; break;
        case '!': if (d == '=') { t = TOK_NE; len = 2; } else t = TOK_LNOT; break;
        case '=': t = TOK_EQ; if (d == '=') len = 2; break;
        case '<': if (d == '=') { t = TOK_LE; len = 2; } else t = TOK_LT; break;
        case '>': if (d == '=') { t = TOK_GE; len = 2; } else t = TOK_GT; break;
        default: break;
        }
    }
    lx->tok = t;
    // An unknown character is not consumed: the expression ends on it.
    lx->at = (t == TOK_OTHER) ? s : s + len;
}

bool Enter(Lexer* lx) {
    if (lx->depth >= VX_EXPR_DEPTH_MAX) {
        if (!lx->depthWarned) VX_WARNING("Expression nested too deeply");
        lx->depthWarned = true;
        return false;
    }
    ++lx->depth;
    return true;
}

// ---- float ----

f32 FloatExpr(Lexer* lx);

f32 FloatFactor(Lexer* lx) {
    if (!Enter(lx)) { lx->tok = TOK_OTHER; return 0.0f; }
    f32 v = 0.0f;
    switch (lx->tok) {
    case TOK_SUB: Next(lx); v = -FloatFactor(lx); break;
    case TOK_LPAREN: Next(lx); v = FloatExpr(lx); Next(lx); break;
    case TOK_NUM: v = lx->fnum; Next(lx); break;
    case TOK_NAME:
        if (lx->resolver) lx->resolver(lx->name, &v, nullptr);
        Next(lx);
        break;
    case TOK_END: v = 1.0f; break;
    default: v = 0.0f; break;
    }
    --lx->depth;
    return v;
}

f32 FloatTerm(Lexer* lx) {
    f32 v = FloatFactor(lx);
    while (lx->tok == TOK_MUL || lx->tok == TOK_DIV) {
        Tok op = lx->tok;
        Next(lx);
        f32 r = FloatFactor(lx);
        v = (op == TOK_MUL) ? v * r : v / r;
    }
    return v;
}

f32 FloatExpr(Lexer* lx) {
    f32 v = FloatTerm(lx);
    while (lx->tok == TOK_ADD || lx->tok == TOK_SUB) {
        Tok op = lx->tok;
        Next(lx);
        f32 r = FloatTerm(lx);
        v = (op == TOK_ADD) ? v + r : v - r;
    }
    return v;
}

// ---- integer ----

s32 Wrap(u32 v) { return (s32)v; }

s32 IntExpr(Lexer* lx);

s32 IntFactor(Lexer* lx) {
    if (!Enter(lx)) { lx->tok = TOK_OTHER; return 0; }
    s32 v = 0;
    switch (lx->tok) {
    case TOK_SUB: Next(lx); v = Wrap(0u - (u32)IntFactor(lx)); break;
    case TOK_NOT: Next(lx); v = ~IntFactor(lx); break;
    case TOK_LNOT: Next(lx); v = IntFactor(lx) ? 0 : 1; break;
    case TOK_LPAREN: Next(lx); v = IntExpr(lx); Next(lx); break;
    case TOK_NUM: v = lx->inum; Next(lx); break;
    case TOK_NAME:
        if (lx->resolver) lx->resolver(lx->name, nullptr, &v);
        Next(lx);
        break;
    case TOK_END: v = 1; break;
    default: v = 0; break;
    }
    --lx->depth;
    return v;
}

bool IsTermOp(Tok t) {
    return t == TOK_MUL || t == TOK_DIV || t == TOK_MOD || t == TOK_EQ || t == TOK_NE ||
           t == TOK_LT || t == TOK_GT || t == TOK_LE || t == TOK_GE;
}

s32 IntTerm(Lexer* lx) {
    s32 v = IntFactor(lx);
    while (IsTermOp(lx->tok)) {
        Tok op = lx->tok;
        Next(lx);
        s32 r = IntFactor(lx);
        switch (op) {
        case TOK_MUL: v = Wrap((u32)v * (u32)r); break;
        case TOK_DIV:
        case TOK_MOD:
            if (r == 0) {
                VX_WARNING("Expression divides by zero");
                v = 0;
            } else if (r == -1) {
                // INT_MIN / -1 traps; the wrapped answer is what was meant.
                v = (op == TOK_DIV) ? Wrap(0u - (u32)v) : 0;
            } else {
                v = (op == TOK_DIV) ? v / r : v % r;
            }
            break;
        case TOK_EQ: v = (v == r); break;
        case TOK_NE: v = (v != r); break;
        case TOK_LT: v = (v < r); break;
        case TOK_GT: v = (v > r); break;
        case TOK_LE: v = (v <= r); break;
        case TOK_GE: v = (v >= r); break;
        default: break;
        }
    }
    return v;
}

bool IsExprOp(Tok t) {
    return t == TOK_ADD || t == TOK_SUB || t == TOK_OR || t == TOK_AND || t == TOK_XOR ||
           t == TOK_OROR || t == TOK_ANDAND;
}

s32 IntExpr(Lexer* lx) {
    s32 v = IntTerm(lx);
    while (IsExprOp(lx->tok)) {
        Tok op = lx->tok;
        Next(lx);
        s32 r = IntTerm(lx);
        switch (op) {
        case TOK_ADD: v = Wrap((u32)v + (u32)r); break;
        case TOK_SUB: v = Wrap((u32)v - (u32)r); break;
        case TOK_OR: v = v | r; break;
        case TOK_AND: v = v & r; break;
        case TOK_XOR: v = v ^ r; break;
        case TOK_OROR: v = (v || r) ? 1 : 0; break;
        case TOK_ANDAND: v = (v && r) ? 1 : 0; break;
        default: break;
        }
    }
    return v;
}

void Start(Lexer* lx, const char* text, bool integer, VxExprResolver resolver) {
    lx->at = text ? text : "";
    lx->integer = integer;
    lx->resolver = resolver;
    lx->depth = 0;
    lx->depthWarned = false;
    lx->name[0] = 0;
    Next(lx);
}

}  // namespace

f32 VxExprEvalFloatSym(const char* text, VxExprResolver resolver) {
    Lexer lx;
    Start(&lx, text, false, resolver);
    return FloatExpr(&lx);
}

f32 VxExprEvalFloat(const char* text) { return VxExprEvalFloatSym(text, nullptr); }

s32 VxExprEvalInt(const char* text) {
    Lexer lx;
    Start(&lx, text, true, nullptr);
    return IntExpr(&lx);
}
