"""Reads a cookbook PDF's outline, links and information with pypdf.

Usage: read_pdf_outline.py BOOK.pdf
Prints, as JSON: {"title", "author", "heights" (each page's height),
"outline": [{"title", "depth", "page", "top"}] in order (pages from 1, tops
in points from the page's bottom), "links": [{"page", "top", "bottom",
"to", "to_top"}] in the order of the pages' annotations}.
"""
import json
import sys

import pypdf


def destination(reader, dest):
    page = reader.get_destination_page_number(dest) + 1
    return page, float(dest.top) if dest.top is not None else None


def walk(reader, items, depth, out):
    for item in items:
        if isinstance(item, list):
            walk(reader, item, depth + 1, out)
            continue
        page, top = destination(reader, item)
        out.append({"title": item.title, "depth": depth, "page": page, "top": top})


def main():
    reader = pypdf.PdfReader(sys.argv[1])
    outline = []
    walk(reader, reader.outline, 0, outline)
    links = []
    for number, page in enumerate(reader.pages, 1):
        annots = page.get("/Annots")
        for annot in (annots.get_object() if annots is not None else []):
            annot = annot.get_object()
            if annot.get("/Subtype") != "/Link":
                continue
            dest = annot["/Dest"]
            target = reader.get_page_number(dest[0].get_object()) + 1
            rect = [float(v) for v in annot["/Rect"]]
            links.append({"page": number, "top": rect[3], "bottom": rect[1], "to": target,
                          "to_top": float(dest[3])})
    info = reader.metadata or {}
    json.dump({"title": info.get("/Title"), "author": info.get("/Author"),
               "heights": [float(p.mediabox.height) for p in reader.pages],
               "outline": outline, "links": links}, sys.stdout, ensure_ascii=False)


main()
