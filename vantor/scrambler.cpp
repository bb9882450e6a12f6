// Code scramblers: see scrambler.h. The rows below were fixed once; changing
// any of them makes every stored or remembered scrambled code unreadable.
#include "vantor/scrambler.h"

#include <cctype>
#include <vector>

namespace vantor {
namespace {

// Row count shared by both sets; every row choice below lands in 0..19 through % kRows or % 20.
constexpr int kRows = 20;
constexpr int kRowLength = 94;

const char *const kCodeRows[kRows] = {
    "d_ov|U)nOgC}HK\\Br7s?3FuQ+Dcb@M=*SLVTJ{l$<>/X],Ix2&-Ge1yiz %pt(8'Wf5Y6\"mj;qPRkZ.`a!94~0whA:E[#N",
    "|RwvZS@i\"u/'=O]7Hnldt~2[r_);16gz+c XpsB&0`Jm#*(hq!\\}f:.A8y,>F-e4Qx{P3VGbDYNEjM<a?oCL5Ik%TUK9W$",
    "'q:SPc]ImhU~#ytBY?D7o*xu/` Ri@Wa<,_!=T.$03sX6Jl1V2ZFbjM;4C)5k+{8z>rGHp&Lw\\\"d}%OK[g(nAvEN|-9fQe",
    "!\"H9@Rvi2|daDE<1fVk6u~T;/xm% B(U>:[8'0Sbhg,$z)}+3MpQIW`O4j_n]FNC.5#=eoyw?t{-rPl\\JsqKGcYX&AL7Z*",
    "oKVsA6B]F-~G9M75Q&D{$T!E\"YIdlCmN\\?<tw)p_1+ra[v8eWnJ;*3f4jUyixO,#kuS%'@z.hc:}(PHZR `0=q>gb/|LX2",
    "E*i])/}z8{5|Ua?LX<;b=_~OCjmu+MH,l!xrRd&`NYD49qg\"$1J2cSG':6IQh[A@W%\\3(kto>PKey-F0f 7vs#VnwZTBp.",
    "z@*$:F]< stUk|~}p.RHuqB/Sil?hIvrLT-Kf\";3>`Py4+aGbMgY\\c9'&8)!0Cd[nV2x_{Xm,5ew#oNQW1%7(EOAj=DZJ6",
    ",Z3I9a$2e(l:LB~)]}mQF&8AjJG_E`4\\fRw!Npu#6[h%0{ cx1/*VMWqO>n|HYKT<yzXUrvC7k?P.ob'i;\"-5s=t@dDg+S",
    ";kCd4.S'l|L-g>[MxaV%+6uReA/XT@=O,\\Z I<z#&Jw$_UD1fB(qrN9]~!EQPj3F*oyKtb`h28:H7c\"m)GW}{i5Yn0pvs?",
    "*Bj/z=PuFT]o.tZk)5V[hCrRMp<NJIw 9sW4XlO7};!ng~&{A0i>,@\\dL#6?Y`cEmaHfQ|b-%+1_U2'Gxy(K:\"D3e$8qSv",
    "B!]L0Tv~dDH#2:|/u=YK{qo8g-f(S5_`$7+X9NE6?%GO.\"@nsbF1;RAMp3Zzyl kwrijm)xtc&JC,\\[W}PUea'h>*I<Q4V",
    "loRvJB8KkA,dN}D&hu$3. Z)aQ1|_TgX49t%2O'#IwS\"[?qr+Fx=H`jpiCbELzm!G{y7n<;]6:/@(~0>P\\eMVY-cU*sWf5",
    "I0@rn/'gc3ls+ vWG2pfa*}7j\\#`H)MKQo?B_SNR;|~t[dEL\"Zui$b4m=YxDy%C.9O(wX{J5T:]-A8e<!>Pk&Fzh1V,6qU",
    "n#i\\.UQ'kL6p/\";_7j@DJ8SgI5=K F-BANTMt~h3)XPd!HExYWZ[&w|(<`]mv1$e?*ua9bs{lR}+,qGy0zrOcVC%>f2o4:",
    "evX#bID1JFBjr\"=!uN[UswWyKc3|A4]\\n*xa~L.d9EMiO/goR+zTm7QYq8l'ZfV$:&;50` >(<%G?Pp-Ht@)S,2{k_}6Ch",
    "2R=l#@&oq59!_03U\\QTJW)+hi6n.BcLP/xVDaO`E>,}8]*Nszd~j{$4MAr<pt-mb[\"euw1;%fg?|Xk7Zv'yYKG:SC(F IH",
    "B?'u3~i`w,2>)[oF0-b5\"X(A!KHze|_W<{hsdY/.}c$#Ovp]kaZDJ*& MGT9tl81m+SI7=NgnUE4;\\fPrR%C:LQ6yjxqV@",
    "ASt0LqiBRr-b$`kem%}4X_2GlE~=.dK<\"VH{|NuZz,6'/ToUWYgh&+nxwPj:J3I[OC;)?1M]5(a!@f98>vcF\\* pDy7Qs#",
    ">5k/Zzn+i)RX\"t!fWj<| -H`D2ec$,#g8]Om7{E3LGP:S0(xV?9T1a*s;r%A&@wlM.hbdq=[IBQp4_KUF'yY~u6JNv\\oC}",
    "\\!HRIWG|:Tc]pb4sUk&`q%?OV(_)SP\"n1x;uiw~>odz'j#[N8B,$gXhZ5v*}+6r 97JCKM=F@mtey3l<{Q/-2.AYfLaDE0",
};

const char *const kSigRows[kRows] = {
    "#oDejPmhWM7~g2tOT+?] <s0Cp/qwnNr)-R&SzH'yIiZ\\.L(,*:!=4YKlEd9VU6BFuf381}J$Gv|>Ack[bX_%{\"`Q@;5xa",
    "YMnTqFlQbd[p1|>)rJ0*hCfOcs2%BkE9:7`KLiPx;4'=v&!~3#y]$}(Wj\\RZ{a\"mg5SH/ID G_uX<woz?NV.6+etA-@8U,",
    "r_KAhD@3q7|\"aH4z!Bf8VY</2jei=E9.:`6's0PJ[n]1#?vuwpmLXgC5\\G;y)(MZS* Ft>$-Q}U,d~lTb%x&OcN+{RWoIk",
    "3o-_4fncQ6qE}hLz]IvkR'YmSZBuVM<ri\"P;~e75\\H?:+C N9&2=J[lyK0XF)b1|%s{@Ax,(.taWpd`8j!w*UG/$>g#OTD",
    "zbTnP v(c6[jAl{aw&1J<$E/ZO2!_DK@u?`+#r.\"tL~IGSq=*e|NdXV%;Ym7)MCy:UkQB4>R3fWHg]}5'is08,x\\po-Fh9",
    "K;N\\>.RUWeHsgxTV9MPy7S?ma~1&c]Y*,hp0C=@$XzQBj8/bf)2%`:(#<E_I6|+nOGw4ov!FdA{-ti[L' rDkqJlZu\"5}3",
    "H\\+o3|A<vEw:.Y=UcIyaW[Gpi?XMCSNs1{0J%uemTPQzZ/2~ktl_\"` -@B)L'xq#RVn&5r!479$Kj6(*h},fDO];d8>Fbg",
    "+7uaM/,R3!S=K{8cWrCLUo2 @0:pqIv](}`\"-Pz\\X~y)mngb.5Z4Fs*w$9ex'&Y>?#ATOB%kEi<dG[l_;hVDjNfH6|Qt1J",
    "Z6q2I+$OvKUC1iwms3SF~h&ETrzf5a\"M4>Gjo%c[XL-?]xJeVH!gkD}pW#{.nP,7d<A*'N` t:Q8(9|@yuYl\\;_BR=0/)b",
    "iH2zM]hxr`3o48jAmeY15N7y)@;\"cOVd>qGTgIB%vCaD~uwP:6'_W,$.X}p{<(0#t|sb9l&RJ*+[!UfK/FL?Zn \\=ESQk-",
    "LXvg7|&$Bk-e9,oEGrUNm%DMIC` KpFaz@8b=)Z?u[qxJW4YR1cAh~(#H;t63]n2}*!QPTV5:s\"_d/.0SlO\\jiy+<f>{'w",
    "{Nsu+YWH9lkn@Z-p4!7B[Ao)\"xi#2QTMeKq%djJ/'0U|]S?zR(gD&L}E.bvwtX;VFP$<8:1~aI=_>G`r5cy,3O\\*Cfm 6h",
    "=)/J!`H@E3IOM+r#>KQ~kdl7\\'$8a9Fz.sq5Z&BA0p(W\"yf:-] 2G[C_;?m}Xw6L4hc{,TntbU|PvNu%xjSVRigD1<Ye*o",
    "t;<\\oug V,B@1.4nqX)i#vb$!=lSEIYaJP/+?`wQ[F9h|5U{L~\"MZ>c387CzKDRj_AxTyed]Nk6m-G%:}Os'p2*f(W0&Hr",
    "Ld5[Ep9#{n6T)x.GQ auJMyh*3%t$\"&4BN|v+IYZ?KRg>ciq=]8;':~OSl-Uk!C_</o1H`mV}r(7WjD@w,e0AXf2bszP\\F",
    "#X}0.HbZ'Lm7@F5MfKGBAIeqY!`gDihU&?<nN]|O*r3ks;tTao>R{Q+-WP\"l6)8%j2_$[p,1zc9y(VC:J/x~=vES\\du 4w",
    "SxZuXLIiwlg(nG419F+sy,RTH0r5&fM[>B_*C]N2|!ozD=j?A`-pbe#k/)JPQ~a7;thK$\\UvVE 8Wq@'\":{}c%mY.d<6O3",
    "%G]wf=uMqaU}<x`DLi>'r(\\3H!~cF*SN_8hPlY7{.T\"[+mb 54Z9doOge?/:yVs60$n|jXQzA&kW-t#C,E)R@pJ;IB1Kv2",
    "y>\"nLqOUC<]ei|&:StEKckpg'YFhDb/x9Bu%-f\\P4X_Z71*AjNo0I.#s`M?+zr,w@2R83($W5V;vQT~a[l=H){!}JmG 6d",
    "(\"N5|QbA6s=rWIHEfRL8+[jCeP\\mJhq)M}4Vwpd]y{:~OUv/F!&#7_K>So*ZuDt-,@21z9a$.X'%iB ;`x0<kYG3nc?Tlg",
};

// Index of ch in row, or -1.
int indexIn(const std::string &row, unsigned char ch) {
    // First position of the byte in the row; each caller turns -1 into its own fallback value.
    auto pos = row.find(static_cast<char>(ch));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void rotateLeft(std::string &row, int s) {
    // A count of zero or below leaves the row as it is; a larger count wraps, so 100 on a
    // 94-character row rotates by 6.
    if (s <= 0)
        return;
    s %= static_cast<int>(row.size());
    row = row.substr(s) + row.substr(0, s);
}

// A character of the working text; `marker` is 127 or 128 when a blank stands
// in for that code, else 0.
struct MarkedChar {
    // Holds a blank when marker is set; the marker, not the blank, is what the next pass adds into
    // its sum.
    unsigned char ch;
    int marker;
};

} // namespace

const char *ScramblerRow(int set, int row) {
    if (row < 0 || row >= kRows)
        return nullptr;
    if (set == 1)
        return kCodeRows[row];
    if (set == 2)
        return kSigRows[row];
    return nullptr;
}

std::string ScrambleCode(const std::string &text) {
    if (text.empty())
        return {};
    std::vector<MarkedChar> w;
    for (size_t i = 0; i < text.size() && i < 20; ++i)
        w.push_back({static_cast<unsigned char>(text[i]), 0});
    const int n = static_cast<int>(w.size());

    std::vector<std::string> rows(n);
    // Each position starts from a row chosen by its own character and place: 'A' (65) at position
    // 0 picks row (0 + 65 + 1) % 20 = 6.
    for (int i = 0; i < n; ++i)
        rows[i] = kCodeRows[(i + (w[i].ch & 127) + 1) % kRows];

    std::vector<MarkedChar> result;
    // Every pass outputs at least one character or, after an empty pass, n
    // of them, so this ends; the bound only guards against a bad table.
    for (int pass = 1; result.size() < 20 && pass < 1000; ++pass) {
        // m is this pass's input length, which falls below n once earlier passes dropped
        // characters; the n rows keep their rotations from pass to pass.
        const int m = static_cast<int>(w.size());
        long sum = 0;
        for (const auto &c : w)
            sum += c.marker ? c.marker : (c.ch & 127);
        // Each dropped character lowers the sum by one: m = 4 against n = 5 subtracts 1.
        if (m < n)
            sum += m - n;
        long c = sum % kRowLength;

        for (int i = 0; i < n; ++i) {
            long s;
            if (i < m) {
                // A marked or unfound character rotates as index -2, which with c = 0 gives (-2 +
                // 0 + 1) / 2 - 1 = -1, so no rotation; index 10 with c = 5 gives 7.
                long idx = w[i].marker ? -2 : indexIn(rows[i], w[i].ch);
                if (idx < 0)
                    idx = -2;
                s = (idx + c + 1) / 2 - 1;
            } else {
                // Positions past the input rotate by c alone: c = 7 gives 2 and c = 8 gives 3. A c
                // of 0 is raised to 2 (giving 0) and stays 2 for the rest of the pass.
                if (c == 0)
                    c = 2;
                s = (c % 2 != 0) ? c / 2 - 1 : (c - 1) / 2;
            }
            rotateLeft(rows[i], static_cast<int>(s));
        }

        std::vector<MarkedChar> out;
        for (int i = 0; i < n; ++i) {
            // Each character is looked up in the next position's row, the last one wrapping round
            // to row 0.
            const std::string &row = rows[(i + 1) % n];
            int v;
            if (i >= m)
                v = 0;
            else if (w[i].marker)
                v = -1;
            else {
                int idx = indexIn(row, w[i].ch);
                v = idx < 0 ? -1 : idx + 1;
            }
            // v is 0 past the input and -1 for a marked or unfound character, so those become
            // codes 34 and 33; found characters give their position plus 35.
            const int code = v + 34;
            // Code 94 is '^', the field separator of the requests these codes travel in, so it is
            // dropped and the pass comes out one shorter.
            if (code == 94)
                continue;
            // 127 and 128 are not emitted as text: a blank stands in and the marker carries the
            // code into the next pass's sum.
            if (code == 127 || code == 128)
                out.push_back({' ', code});
            else
                out.push_back({static_cast<unsigned char>(code), 0});
        }
        w = out;
        // Odd passes put their output in front and even passes behind: "ab", then "cd", then "ef"
        // build "efabcd".
        if (pass % 2 == 1)
            result.insert(result.begin(), w.begin(), w.end());
        else
            result.insert(result.end(), w.begin(), w.end());
    }

    std::string scrambled;
    // Only the first 20 collected entries are looked at and marked ones are skipped, so the result
    // can be shorter than 20.
    for (size_t i = 0; i < result.size() && i < 20; ++i)
        if (!result[i].marker)
            scrambled += static_cast<char>(result[i].ch);
    return scrambled;
}

std::string EncriptSig(const std::string &text) {
    std::string w;
    for (size_t i = 0; i < text.size() && i < 20; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        // Only plain letters change case; other Latin-1 bytes stay as they are.
        w += static_cast<char>(ch < 128 ? std::toupper(ch) : ch);
    }
    // n is 0 to 20; empty input returns at once, since with n = 0 the pass loop would never
    // lengthen the result.
    const int n = static_cast<int>(w.size());
    if (n == 0)
        return {};

    std::vector<std::string> rows(n);
    for (int i = 1; i <= n; ++i) {
        unsigned char ch = static_cast<unsigned char>(w[i - 1]);
        // k is 1 to 20. A character that appears again later picks row (i + k) % 20 + 1 instead:
        // 'A' (65) at place 1 has k = 6 and uses row 6, or row 8 if another 'A' follows.
        int k = ch % 20 + 1;
        bool repeats = w.find(static_cast<char>(ch), i) != std::string::npos;
        int row = repeats ? (i + k) % 20 + 1 : k;
        rows[i - 1] = kSigRows[row - 1];
    }

    std::string result;
    for (int pass = 1; result.size() < 20; ++pass) {
        long sum = 0;
        for (unsigned char ch : w)
            sum += ch;
        const long c = sum % kRowLength;
        std::string out;
        for (int i = 0; i < n; ++i) {
            unsigned char ch = static_cast<unsigned char>(w[i]);
            int idx = indexIn(rows[i], ch);
            // A found position idx counts as idx + 2 and a missing character as 0: idx 3 with c =
            // 10 gives (5 + 10 - 1) / 2 - 1 = 6.
            long p = idx < 0 ? 0 : idx + 2;
            long s = (p + c - 1) / 2 - 1;
            rotateLeft(rows[i], static_cast<int>(s));
            // The output is read at ch % 94 in the rotated row, not where ch was found, so every
            // pass yields exactly n characters, all taken from the rows.
            out += rows[i][ch % kRowLength];
        }
        w = out;
        // Odd passes prepend and even passes append, as in ScrambleCode. Since each pass adds n
        // characters the loop ends, and only the first 20 are kept.
        if (pass % 2 == 1)
            result = w + result;
        else
            result += w;
    }
    return result.substr(0, 20);
}

} // namespace vantor
