# Installs the module the usual way for a Tryton module: pip install . (or python3 setup.py install) puts it where
# trytond finds its modules, by the trytond.modules entry point.
from setuptools import setup

setup(
    name='trytond_stocksplit',
    version='6.0.0',
    description="Stock Split's split texts, split references and pair posting for Tryton",
    package_dir={'trytond.modules.stocksplit': '.'},
    packages=['trytond.modules.stocksplit', 'trytond.modules.stocksplit.tests'],
    package_data={'trytond.modules.stocksplit': ['tryton.cfg', '*.xml', 'view/*.xml']},
    install_requires=['trytond >= 6.0, < 6.1', 'trytond_stock >= 6.0, < 6.1', 'trytond_stock_supply >= 6.0, < 6.1'],
    entry_points={'trytond.modules': ['stocksplit = trytond.modules.stocksplit']},
)
