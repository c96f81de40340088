#!/usr/bin/env bash
# The longest functions of the game folders, in lines from the line that
# names the function to its closing brace (universal-ctags start/end).
# Usage: tools/longest_functions.sh [source root] [how many, default 10]
cd "${1:-.}"
command -v ctags >/dev/null || { echo "needs universal-ctags (apt-get install universal-ctags)"; exit 2; }
dirs=$(for d in host rules physics battle overlays menus shell autoplay; do [ -d "$d" ] && echo "$d"; done)
ctags -R --languages=C++ --kinds-C++=f --fields=+ne --output-format=u-ctags -f - $dirs 2>/dev/null |
awk -F'\t' '{line="";end="";scope="";for(i=4;i<=NF;i++){if($i~/^line:/)line=substr($i,6);else if($i~/^end:/)end=substr($i,5);else if($i~/^(class|struct|namespace):/)scope=substr($i,index($i,":")+1)"::"} if(line!=""&&end!="")printf "%5d  %s%s  %s:%s\n", end-line+1, scope, $1, $2, line}' |
sort -rn | head -"${2:-10}"
