"""The package documents itself: every docstring example runs as written, help() shows the
signatures, and the type stubs name everything the module has, no more and no less."""

import array
import ast
import doctest
import enum
import pathlib
import pydoc
from fractions import Fraction

import pytest

import vemtari

PACKAGE = pathlib.Path(vemtari.__file__).parent


def documented_objects():
    yield "vemtari", vemtari
    for name in vemtari.__all__:
        value = getattr(vemtari, name)
        if not callable(value):
            continue  # constants carry their type's documentation
        yield name, value
        if isinstance(value, type) and not issubclass(value, (enum.Enum, BaseException)):
            for attribute, member in vars(value).items():
                if not attribute.startswith("_") and callable(getattr(member, "__func__", member)):
                    yield f"{name}.{attribute}", getattr(value, attribute)


def examples():
    parser = doctest.DocTestParser()
    tests = []
    for name, value in documented_objects():
        doc = getattr(value, "__doc__", None)
        if isinstance(doc, str) and ">>>" in doc:
            tests.append(parser.get_doctest(doc, {}, name, None, 0))
    return tests


@pytest.mark.parametrize("test", examples(), ids=lambda t: t.name)
def test_docstring_examples_run_as_written(test):
    test.globs = {"vemtari": vemtari, "Fraction": Fraction, "array": array}
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    vemtari.set_localizer(None)
    assert runner.failures == 0, test.name


def test_help_shows_the_signature_and_examples():
    text = pydoc.render_doc(vemtari.convert, renderer=pydoc.plaintext)
    assert "keep_frames" in text and "round" in text and "show_sign" in text and ">>> vemtari.convert(" in text


def stub_tree():
    return ast.parse((PACKAGE / "__init__.pyi").read_text())


def test_stubs_name_everything_the_module_has():
    assert (PACKAGE / "py.typed").exists()
    tree = stub_tree()
    top = {}
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            top[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            top[node.target.id] = node
    assert set(vemtari.__all__) <= set(top)
    for name in vemtari.__all__:
        value = getattr(vemtari, name)
        node = top[name]
        if not isinstance(value, type) or issubclass(value, BaseException):
            continue
        body = {}
        for item in node.body:
            if isinstance(item, ast.Assign):
                body[item.targets[0].id] = ast.literal_eval(item.value)
            elif isinstance(item, ast.AnnAssign):
                body[item.target.id] = None
            elif isinstance(item, ast.FunctionDef):
                body[item.name] = None
        if issubclass(value, enum.Enum):
            # The members, and the properties the module gives some enumerations (inverse).
            methods = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
            assert {k: v for k, v in body.items() if k not in methods} == {m.name: m.value for m in value}, name
            assert methods == {a for a, v in vars(value).items() if isinstance(v, property)}, name
        else:
            public = {a for a in dir(value) if not a.startswith("_")}
            assert public == {a for a in body if not a.startswith("_")}, name
